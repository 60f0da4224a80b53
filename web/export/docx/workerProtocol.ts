// The messages between the page and the export worker.
import type { Project } from '../../document/project';
import type { PreparedDocx } from './blocks';

export interface DocxRequest {
  project: Project;
  prepared: PreparedDocx;
  uiLanguage: string;
  /** whether the page estimate is made and the page fields filled */
  pageNumbers: boolean;
}

export type DocxAnswer = { ok: true; bytes: Uint8Array } | { ok: false; message: string };

/** The buffers of the prepared pictures and codes, each once, to move rather than copy. */
export function preparedBuffers(prepared: PreparedDocx): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  for (const image of prepared.images.values()) buffers.add(image.data.buffer as ArrayBuffer);
  for (const png of prepared.qr.values()) buffers.add(png.buffer as ArrayBuffer);
  return [...buffers];
}

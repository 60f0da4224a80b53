// The types one render of the thesis shares between its context and its QR bookkeeping.
import type { ImageAsset, Project } from '../../document/project';
import type { Outline } from '../../document/text';
import type { NoteEntry, NotesIndex } from '../notes';

export type RenderMode = 'print' | 'web';

export interface RenderContext {
  project: Project;
  lang: string;
  outline: Outline;
  images: Map<string, ImageAsset>;
  mode: RenderMode;
  notes: NotesIndex;
  /** node id → note, over all chapters */
  noteById: Map<string, NoteEntry>;
  qr: LinkQrSet;
}

export interface LinkQr {
  /** 1, 2, … in order of first occurrence */
  n: number;
  /** the normalised address */
  url: string;
  label: string;
}

export interface LinkQrSet {
  mode: Project['meta']['qrCodes'];
  /** normalised address → its code */
  byUrl: Map<string, LinkQr>;
  list: LinkQr[];
  /** addresses whose box is already placed in the current chapter */
  shownInChapter: Set<string>;
  /** boxes waiting for the end of the current block */
  pending: string[];
}

// Building and packing, the stages of the Word export that need no page: they run in the export
// worker, or in the caller where there is no worker.
import { Packer, type Document } from 'docx';
import type { Project } from '../../document/project';
import { buildDocxDocument, type DocxBuildOptions } from './build';
import type { PreparedDocx } from './blocks';
import { attachWriterPasses } from './writerPasses';

/** The package's bytes of a built document, its parts going through the writer's passes. */
export async function packDocument(document: Document): Promise<Uint8Array> {
  attachWriterPasses(document);
  return new Uint8Array(await Packer.toArrayBuffer(document));
}

const packOnce = (project: Project, prepared: PreparedDocx, options: DocxBuildOptions) =>
  packDocument(buildDocxDocument(project, prepared, options));

/**
 * The package's bytes. When page numbers were asked for and computing them fails, the document
 * is built and packed once more without them: Word then computes them when it opens the file.
 */
export async function packDocx(project: Project, prepared: PreparedDocx, options: DocxBuildOptions = {}): Promise<Uint8Array> {
  if (options.pageNumbers === undefined) return packOnce(project, prepared, options);
  try {
    return await packOnce(project, prepared, options);
  } catch {
    return packOnce(project, prepared, {});
  }
}

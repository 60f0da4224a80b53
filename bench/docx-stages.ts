// What the Word export bench calls inside the page, bundled for it: the export itself, its three
// stages, and the library's packing split into writing the XML and zipping it.
// The page bundle is built from web/, whose packages this folder does not see by name.
import { Document, Packer, Paragraph } from '../web/node_modules/docx/dist/index.mjs';
import type { Project } from '../web/document/project';
import { docText } from '../web/document/text';
import { buildDocxDocument, exportDocx, prepareDocxImages } from '../web/export/docx';
import { attachWriterPasses } from '../web/export/docx/writerPasses';

interface Zip {
  generateAsync(options: { type: 'uint8array'; mimeType: string; compression: 'DEFLATE' }): Promise<Uint8Array>;
}
// The library's own packing is these two steps; the compiler is private to its types only.
const compiler = (Packer as unknown as { compiler: { compile(document: Document, prettify: undefined, overrides: []): Zip } }).compiler;
const MIME = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

async function packTimed(document: Document): Promise<{ xml: number; zip: number; bytes: number }> {
  const start = performance.now();
  const zip = compiler.compile(document, undefined, []);
  const written = performance.now();
  const bytes = await zip.generateAsync({ type: 'uint8array', mimeType: MIME, compression: 'DEFLATE' });
  return { xml: written - start, zip: performance.now() - written, bytes: bytes.length };
}

/** Milliseconds of each stage of one export on the page thread. */
export async function stages(project: Project) {
  let start = performance.now();
  const prepared = await prepareDocxImages(project);
  const images = performance.now() - start;
  start = performance.now();
  const document = buildDocxDocument(project, prepared);
  attachWriterPasses(document);
  const build = performance.now() - start;
  const { xml, zip, bytes } = await packTimed(document);
  return { images, build, xml, zip, bytes, pictures: prepared.images.size };
}

/** Milliseconds of the library building and packing the thesis's text as bare paragraphs. */
export async function barePacking(project: Project): Promise<number> {
  const start = performance.now();
  const children: Paragraph[] = [];
  for (const chapter of project.chapters) {
    children.push(new Paragraph(chapter.title));
    for (const block of chapter.content.content ?? []) children.push(new Paragraph(docText(block)));
  }
  await packTimed(new Document({ sections: [{ children }] }));
  return performance.now() - start;
}

export { exportDocx };

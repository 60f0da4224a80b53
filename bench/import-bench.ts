// Time from a 300-page document to chapters: a Word file (mammoth, note calls, chapter split,
// schema parse) and a PDF (text layer, running titles, blocks). Both are generated here.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/import-bench.ts'))"
// The page's DOM comes from jsdom here, which is slower than the web view's own.
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { makeDocx, makePdf, PAGES } from './import-files.mjs';

// The libraries live with the front end; Node loads them itself (the bench runner would inline
// them and lose their own dependencies). The page's own run is import-page-bench.mjs.
const fromWeb = createRequire(new URL('../web/package.json', import.meta.url));
const nativeImport = new Function('url', 'return import(url)') as (url: string) => Promise<unknown>;
const load = (name: string) => nativeImport(pathToFileURL(fromWeb.resolve(name)).href);
const { JSDOM } = (await load('jsdom')) as typeof import('jsdom');
const pdfjs = (await load('pdfjs-dist/legacy/build/pdf.mjs')) as typeof import('pdfjs-dist');

const { window } = new JSDOM('');
Object.assign(globalThis, { DOMParser: window.DOMParser, Node: window.Node, NodeFilter: window.NodeFilter, document: window.document });

async function timed<T>(run: () => Promise<T>): Promise<[T, number]> {
  const start = performance.now();
  const result = await run();
  return [result, (performance.now() - start) / 1000];
}

const { importDocument } = await import('../web/editor/import/importDocument');
const { pdfToContent } = await import('../web/editor/import/pdfContent');

const docx = await makeDocx();
const [fromWord, wordSeconds] = await timed(() => importDocument('tesi.docx', docx));
const wordChars = fromWord.chapters.reduce((n, c) => n + JSON.stringify(c.content).length, 0);
console.log(`DOCX ${PAGES} pages (${(docx.length / 1024).toFixed(0)} KiB): ${fromWord.chapters.length} chapters in ${wordSeconds.toFixed(2)} s (aim 3 s, ${(wordSeconds / 3).toFixed(2)} of it); ${(wordChars / 1e6).toFixed(1)} MB of chapter JSON`);

const pdfBytes = makePdf();
const [fromPdf, pdfSeconds] = await timed(async () => {
  const pdf = await pdfjs.getDocument({ data: pdfBytes.slice(), isEvalSupported: false }).promise;
  const result = await pdfToContent(pdf as never, 1, pdf.numPages);
  await pdf.destroy();
  return result;
});
const runningTitles = fromPdf.content.filter((node) => JSON.stringify(node).includes('Tesi di prova')).length;
console.log(`PDF ${PAGES} pages (${(pdfBytes.length / 1024).toFixed(0)} KiB): ${fromPdf.content.length} blocks, ${fromPdf.chars} characters in ${pdfSeconds.toFixed(2)} s (aim 10 s, ${(pdfSeconds / 10).toFixed(2)} of it); running titles left: ${runningTitles}`);

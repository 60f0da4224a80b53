// Time from a 300-page document to chapters: a Word file (mammoth, note calls, chapter split,
// schema parse) and a PDF (text layer, running titles, blocks). Both are generated here.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/import-bench.ts'))"
// The page's DOM comes from jsdom here, which is slower than the web view's own.
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { fillerWords } from './filler.mjs';

// The libraries live with the front end; Node loads them itself (the bench runner would inline
// them and lose their own dependencies).
const fromWeb = createRequire(new URL('../web/package.json', import.meta.url));
const nativeImport = new Function('url', 'return import(url)') as (url: string) => Promise<unknown>;
const load = (name: string) => nativeImport(pathToFileURL(fromWeb.resolve(name)).href);
const { Document, FootnoteReferenceRun, HeadingLevel, Packer, Paragraph, TextRun } = (await load('docx')) as typeof import('docx');
const { JSDOM } = (await load('jsdom')) as typeof import('jsdom');
const pdfjs = (await load('pdfjs-dist/legacy/build/pdf.mjs')) as typeof import('pdfjs-dist');

const { window } = new JSDOM('');
Object.assign(globalThis, { DOMParser: window.DOMParser, Node: window.Node, NodeFilter: window.NodeFilter, document: window.document });

const PAGES = 300;
const CHAPTERS = 12;
const LINES_PER_PAGE = 40;
const WORDS_PER_LINE = 12;
const PARAGRAPH_LINES = 8;

const words = fillerWords(7);

// --- a 300-page Word file: title, chapters, sections and a footnote per page ---------------

async function makeDocx(): Promise<Uint8Array> {
  const footnotes: Record<number, { children: Paragraph[] }> = {};
  const body: Paragraph[] = [new Paragraph({ text: 'Tesi di prova', heading: HeadingLevel.TITLE })];
  const paragraphsPerPage = LINES_PER_PAGE / PARAGRAPH_LINES;
  for (let page = 0; page < PAGES; page++) {
    if (page % (PAGES / CHAPTERS) === 0) body.push(new Paragraph({ text: `${page / (PAGES / CHAPTERS) + 1}. ${words(3)}`, heading: HeadingLevel.HEADING_1 }));
    if (page % 5 === 2) body.push(new Paragraph({ text: `1.${page} ${words(4)}`, heading: HeadingLevel.HEADING_2 }));
    footnotes[page + 1] = { children: [new Paragraph(words(15))] };
    for (let p = 0; p < paragraphsPerPage; p++) {
      const runs = [new TextRun(words(PARAGRAPH_LINES * WORDS_PER_LINE))];
      body.push(new Paragraph({ children: p === 0 ? [...runs, new FootnoteReferenceRun(page + 1)] : runs }));
    }
  }
  return Packer.toBuffer(new Document({ footnotes, sections: [{ children: body }] }));
}

// --- a 300-page PDF with a running title and page numbers, written by hand ------------------

function makePdf(): Uint8Array {
  const objects: string[] = [];
  const add = (body: string) => objects.push(body) - 1 + 3; // objects 1 and 2 are catalog and pages
  const font = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
  const kids: number[] = [];
  for (let page = 1; page <= PAGES; page++) {
    const lines = [`BT /F1 9 Tf 200 800 Td (Tesi di prova - capitolo ${Math.ceil(page / 25)}) Tj ET`];
    for (let line = 0; line < LINES_PER_PAGE; line++) {
      const heading = page % 25 === 1 && line === 0;
      const x = line % PARAGRAPH_LINES === 0 ? 90 : 72;
      const text = heading ? `Capitolo ${Math.ceil(page / 25)}` : words(WORDS_PER_LINE) + (line % PARAGRAPH_LINES === PARAGRAPH_LINES - 1 ? '.' : '');
      lines.push(`BT /F1 ${heading ? 16 : 11} Tf ${x} ${760 - line * 17} Td (${text}) Tj ET`);
    }
    lines.push(`BT /F1 10 Tf 290 40 Td (${page}) Tj ET`);
    const stream = lines.join('\n');
    const content = add(`<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`);
    kids.push(add(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${content} 0 R >>`));
  }
  const all = ['<< /Type /Catalog /Pages 2 0 R >>', `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] /Count ${PAGES} >>`, ...objects];
  let out = '%PDF-1.4\n';
  const offsets = all.map((body, i) => {
    const at = out.length;
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return at;
  });
  const xref = out.length;
  out += `xref\n0 ${all.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')}`;
  out += `trailer\n<< /Size ${all.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(out);
}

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

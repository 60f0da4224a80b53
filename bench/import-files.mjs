// The generated 300-page documents of the import benchmarks: a Word file with a title, chapters,
// sections and a footnote per page, and a PDF with a running title and page numbers.
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { fillerWords } from './filler.mjs';

export const PAGES = 300;
const CHAPTERS = 12;
const LINES_PER_PAGE = 40;
const WORDS_PER_LINE = 12;
const PARAGRAPH_LINES = 8;

// The library lives with the front end; Node loads it from there (a bench runner that bundles
// this module would inline it and lose its own dependencies).
const fromWeb = createRequire(new URL('../web/package.json', import.meta.url));
const nativeImport = new Function('url', 'return import(url)');

export async function makeDocx() {
  const { Document, FootnoteReferenceRun, HeadingLevel, Packer, Paragraph, TextRun } = await nativeImport(
    pathToFileURL(fromWeb.resolve('docx')).href,
  );
  const words = fillerWords(7);
  const footnotes = {};
  const body = [new Paragraph({ text: 'Tesi di prova', heading: HeadingLevel.TITLE })];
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
  return new Uint8Array(await Packer.toBuffer(new Document({ footnotes, sections: [{ children: body }] })));
}

/** Written by hand, so that the bench measures the reader and not a generator's habits. */
export function makePdf() {
  const words = fillerWords(7);
  const objects = [];
  const add = (body) => objects.push(body) - 1 + 3; // objects 1 and 2 are catalog and pages
  const font = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
  const kids = [];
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

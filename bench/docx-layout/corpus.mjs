// The documents whose page numbers are compared with LibreOffice's layout, the same on every run:
// theses of 10 to 300 pages in the three fonts Word users meet most (exported by the application
// with their footnotes, nested lists, generated figures, link codes in the appendix table,
// mirrored pages and chapters that open without a header), and documents written straight
// through the Word library in Cambria and in mixed fonts, with ordinary bordered tables.
// It loads TypeScript modules of the front end, so it runs under Vite's module runner.
import {
  AlignmentType, BorderStyle, Document, Footer, FootnoteReferenceRun, HeadingLevel, Packer, PageNumber, Paragraph, Table,
  TableCell, TableOfContents, TableRow, TextRun, WidthType,
} from 'docx';
import { createProject } from '../../web/document/newProject';
import { rgbPng } from '../../web/export/testing/png';
import { packDocx } from '../../web/export/docx/pack';
import { registerTableOfContents } from '../../web/export/docx/fields';
import { attachWriterPasses, setDocumentFacts } from '../../web/export/docx/writerPasses';
import '../../web/export/docx/fieldPasses';
import { fillerWords } from '../filler.mjs';

/**
 * The theses: `words` sets the length (about 330 words a page at 12 points and 1.5 lines),
 * `footnotes` how many in all, `figures` and `links` how many generated pictures and link codes.
 */
export const THESES = [
  { name: 'times-10', seed: 3, font: 'times', words: 2_600, footnotes: 20, figures: 1, links: 2, mirrored: false, paper: 'A4', lineHeight: 1.5 },
  { name: 'arial-40', seed: 5, font: 'arial', words: 11_000, footnotes: 90, figures: 4, links: 6, mirrored: true, paper: 'A4', lineHeight: 1.5 },
  { name: 'calibri-90', seed: 7, font: 'calibri', words: 28_000, footnotes: 240, figures: 8, links: 9, mirrored: false, paper: 'Letter', lineHeight: 1.5 },
  { name: 'calibri-180', seed: 9, font: 'calibri', words: 55_000, footnotes: 480, figures: 12, links: 12, mirrored: true, paper: 'A4', lineHeight: 1.5 },
  { name: 'times-300', seed: 13, font: 'times', words: 82_000, footnotes: 800, figures: 20, links: 15, mirrored: true, paper: 'A4', lineHeight: 1.5 },
];

/**
 * The same shapes in the other fonts the app offers, each measured with width tables of its own:
 * Georgia and Palatino Linotype as LibreOffice draws them (in Gelasio and P052) and the web fonts
 * the front end carries (offered-fonts.py installs them for LibreOffice).
 */
const OFFERED_FONTS = ['georgia', 'palatino', 'garamond', 'lora', 'sourceserif'];
export const OFFERED_THESES = THESES.map((thesis, i) => ({ ...thesis, name: thesis.name.replace(/^[a-z]+/, OFFERED_FONTS[i]), font: OFFERED_FONTS[i] }));

/** The thesis the page's pauses are measured on. */
export const LONGEST = 'times-300';

const CHAPTER_WORDS = 4_000;
const PARAGRAPH_WORDS = 70;

// ---- Generated pictures -----------------------------------------------------------------------

/** A chart-like RGB picture: bands of colour whose widths follow the seed; landscape or upright. */
export function figurePng(seed) {
  const [width, height] = seed % 3 === 0 ? [300, 420] : [480, 300];
  const png = rgbPng(width, height, (x, y) => {
    const bar = Math.floor((x * (4 + (seed % 5))) / width);
    const filled = height - y < ((bar * 37 + seed * 11) % height);
    return filled ? [40 + bar * 30, 90, 200 - bar * 20] : [250, 250, 250];
  });
  return { src: `data:image/png;base64,${Buffer.from(png).toString('base64')}`, data: png, width, height };
}

// ---- Theses as the application holds them ------------------------------------------------------

const text = (value, marks) => (marks ? { type: 'text', text: value, marks } : { type: 'text', text: value });

/** The project of one thesis; `pictures` receives each generated figure by its source. */
export function thesisProject(definition, pictures = new Map()) {
  const sentence = fillerWords(definition.seed);
  let ids = 0;
  const id = () => `${definition.name}-${ids++}`;
  const paragraphs = Math.round(definition.words / PARAGRAPH_WORDS);
  const chapterCount = Math.max(2, Math.round(definition.words / CHAPTER_WORDS));
  const perChapter = Math.ceil(paragraphs / chapterCount);
  // Each feature is spread evenly over the paragraphs: the n-th falls after paragraph n·total/count.
  const due = (count, made, done) => done < Math.floor((count * (made + 1)) / paragraphs);
  let made = 0;
  let footnotes = 0;
  let figures = 0;
  let links = 0;
  const chapters = Array.from({ length: chapterCount }, (_, c) => {
    const blocks = [];
    for (let i = 0; i < perChapter && made < paragraphs; i++, made++) {
      if (i % 8 === 0) blocks.push({ type: 'heading', attrs: { id: id(), level: i % 16 === 0 ? 2 : 3 }, content: [text(sentence(3 + (i % 4)))] });
      const inline = [text(sentence(PARAGRAPH_WORDS - 20 + ((i * 13) % 40)))];
      if (due(definition.links, made, links)) {
        inline.push(text(' '), text(sentence(3), [{ type: 'link', attrs: { href: `https://archivio.example.org/fondo/${definition.seed}/${links}` } }]));
        links++;
      }
      while (due(definition.footnotes, made, footnotes)) {
        inline.push({ type: 'footnote', attrs: { id: id(), text: sentence(8 + ((footnotes * 7) % 30)) } });
        inline.push(text(` ${sentence(6)}`));
        footnotes++;
      }
      blocks.push({ type: 'paragraph', attrs: { id: id() }, content: inline });
      if (due(definition.figures, made, figures)) {
        const picture = figurePng(definition.seed * 100 + figures);
        pictures.set(picture.src, picture);
        blocks.push({ type: 'figure', attrs: { id: id(), imageId: null, src: picture.src, caption: sentence(7), width: 50 + (figures % 3) * 20 } });
        figures++;
      }
      if (i % 13 === 6) blocks.push(nestedList(sentence, i));
    }
    return { id: `${definition.name}-c${c}`, title: sentence(4), numbered: true, content: { type: 'doc', content: blocks } };
  });
  const project = createProject({ title: `Banco ${definition.name}` });
  project.meta = {
    ...project.meta, font: definition.font, lineHeight: definition.lineHeight, includeToc: true, author: 'Anna Bianchi',
    qrCodes: 'appendix', notesRestart: 'continuous',
  };
  project.layout = { ...project.layout, paper: definition.paper, mirrored: definition.mirrored, hideOnChapterStart: true, footerCenter: '{pagina} / {pagine}' };
  project.chapters = chapters;
  return project;
}

/** A bulleted list whose second item holds a numbered list, whose first item holds bullets again. */
function nestedList(sentence, i) {
  const item = (words, ...inner) => ({ type: 'listItem', content: [{ type: 'paragraph', content: [text(sentence(words))] }, ...inner] });
  const innermost = { type: 'bulletList', content: [item(5), item(9)] };
  const numbered = { type: 'orderedList', attrs: { start: 1 }, content: [item(12, innermost), item(7 + (i % 5))] };
  return { type: 'bulletList', content: [item(10), item(14, numbered), item(6)] };
}

/** What the page would have prepared for the thesis's figures: their bytes and size as they are. */
export function preparedFigures(pictures) {
  return new Map([...pictures].map(([src, p]) => [src, { data: p.data, type: 'png', width: p.width, height: p.height }]));
}

// ---- Documents written straight through the Word library -------------------------------------

/** Documents of about 15 to 60 pages: a body font, a heading font and a table font each. */
export const WRITTEN = [
  { name: 'cambria-25', seed: 17, body: 'Cambria', headings: 'Cambria', tables: 'Cambria', sections: 5, paragraphs: 22, tableCount: 2 },
  { name: 'mixed-60', seed: 19, body: 'Cambria', headings: 'Arial', tables: 'Calibri', sections: 9, paragraphs: 30, tableCount: 3, other: 'Times New Roman' },
];

const OFFERED_WRITTEN_FONTS = [
  { name: 'baskerville-25', body: 'Libre Baskerville', headings: 'Libre Baskerville', tables: 'Libre Baskerville' },
  { name: 'inter-60', body: 'Inter', headings: 'Source Serif 4', tables: 'Libre Baskerville', other: 'EB Garamond' },
];
export const OFFERED_WRITTEN = WRITTEN.map((written, i) => ({ ...written, ...OFFERED_WRITTEN_FONTS[i] }));

/** Twips of text width on A4 with the library's default margins of 1440 twips. */
const TEXT_WIDTH = 11906 - 2 * 1440;

/** The library's contents block, registered for the field passes as the application's writer does. */
class RegisteredContents extends TableOfContents {
  prepForXml(context) {
    const sdt = super.prepForXml(context);
    if (sdt) registerTableOfContents(sdt, { properties: { hyperlink: true, headingStyleRange: '1-3' }, textWidth: TEXT_WIDTH });
    return sdt;
  }
}

const BORDER = { style: BorderStyle.SINGLE, size: 6, color: '444444' };
const BORDERS = { top: BORDER, bottom: BORDER, left: BORDER, right: BORDER, insideHorizontal: BORDER, insideVertical: BORDER };

function borderedTable(sentence, font, rows) {
  const cell = (words, bold) => new TableCell({
    children: [new Paragraph({ children: [new TextRun({ text: sentence(words), font, bold, size: 20 })] })],
  });
  return new Table({
    width: { size: 100, type: WidthType.PERCENTAGE },
    borders: BORDERS,
    rows: Array.from({ length: rows }, (_, r) => new TableRow({
      tableHeader: r === 0,
      children: [cell(2, r === 0), cell(r === 0 ? 2 : 4 + (r % 5), r === 0), cell(r === 0 ? 1 : 1 + (r % 3), r === 0)],
    })),
  });
}

/** A thesis's package as exportDocx packs it where there is no worker; without `pageNumbers`, with none. */
export const packThesis = (project, prepared, pageNumbers) => packDocx(project, prepared, pageNumbers ? { pageNumbers } : {});

/** The library's document of one definition; with `pageNumbers` its fields get our page numbers. */
export async function packWritten(definition, pageNumbers) {
  const sentence = fillerWords(definition.seed);
  const footnotes = {};
  let note = 1;
  const body = [new RegisteredContents('Indice', { hyperlink: true, headingStyleRange: '1-3' })];
  for (let s = 0; s < definition.sections; s++) {
    body.push(new Paragraph({ heading: HeadingLevel.HEADING_1, pageBreakBefore: true, children: [new TextRun({ text: `${s + 1}. ${sentence(4)}`, font: definition.headings })] }));
    for (let p = 0; p < definition.paragraphs; p++) {
      if (p % 7 === 3) body.push(new Paragraph({ heading: p % 14 === 3 ? HeadingLevel.HEADING_2 : HeadingLevel.HEADING_3, children: [new TextRun({ text: sentence(5), font: definition.headings })] }));
      const runs = [new TextRun({ text: sentence(50 + ((p * 17) % 60)) })];
      if (definition.other && p % 4 === 1) runs.push(new TextRun({ text: ` ${sentence(20)}`, font: definition.other, italics: true }));
      if (p % 3 === 2) {
        footnotes[note] = { children: [new Paragraph({ children: [new TextRun(sentence(10 + (note % 20)))] })] };
        runs.push(new FootnoteReferenceRun(note++));
      }
      body.push(new Paragraph({ alignment: AlignmentType.JUSTIFIED, spacing: { after: 120 }, children: runs }));
      if (p % Math.ceil(definition.paragraphs / definition.tableCount) === 5) body.push(borderedTable(sentence, definition.tables, 4 + ((p + s) % 6)), new Paragraph({}));
    }
  }
  const document = new Document({
    creator: 'Banco',
    features: { updateFields: true },
    styles: { default: { document: { run: { font: definition.body, size: 22 } } } },
    footnotes,
    sections: [{
      footers: { default: new Footer({ children: [new Paragraph({ alignment: AlignmentType.CENTER, children: [new TextRun({ children: ['Pagina ', PageNumber.CURRENT, ' di ', PageNumber.TOTAL_PAGES] })] })] }) },
      children: body,
    }],
  });
  setDocumentFacts(document, { mirrored: false, notesRestart: [false], ...(pageNumbers ? { pageNumbers } : {}) });
  attachWriterPasses(document);
  return new Uint8Array(await Packer.toArrayBuffer(document));
}

export { createPageEstimator } from '../../web/pagination/estimator';

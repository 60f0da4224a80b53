// Small documents for the page layout's tests: their parts given as the inner XML of their
// roots, read as the estimator reads a package, and laid out with the committed width tables.
import { layOutPass, type PageRecord, type PassResult } from '../layout';
import { FONT_TABLES } from '../metrics/fontTables';
import { createTableMeasurer } from '../metrics/tableMeasurer';
import { parseXmlPart } from '../model/package';
import { partsFromPackage } from '../model/parts';
import { readDocumentModel, type DocumentModel } from '../model/readModel';

const NS = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"' +
  ' xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w10="urn:schemas-microsoft-com:office:word"';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const measurer = createTableMeasurer(FONT_TABLES);

export interface Fixture {
  body: string;
  styles?: string;
  settings?: string;
  numbering?: string;
  footnotes?: string;
  endnotes?: string;
  headers?: Record<string, string>;
}

/** The document model of a small document, read in guessing mode. */
export function readSmallDocument({ body, styles, settings, numbering, footnotes, endnotes, headers = {} }: Fixture): DocumentModel {
  const parts = new Map<string, ReturnType<typeof parseXmlPart>>();
  const rels: string[] = [];
  const add = (path: string, kind: string, root: string, inner: string | undefined, id = kind) => {
    if (inner === undefined) return;
    parts.set(`word/${path}`, parseXmlPart(`<${root} ${NS}>${inner}</${root}>`, path));
    rels.push(`<Relationship Id="${id}" Type="${REL}/${kind}" Target="${path}"/>`);
  };
  add('styles.xml', 'styles', 'w:styles', styles);
  add('settings.xml', 'settings', 'w:settings', settings);
  add('numbering.xml', 'numbering', 'w:numbering', numbering);
  add('footnotes.xml', 'footnotes', 'w:footnotes', footnotes);
  add('endnotes.xml', 'endnotes', 'w:endnotes', endnotes);
  for (const [id, inner] of Object.entries(headers)) add(`${id}.xml`, 'header', 'w:hdr', inner, id);
  parts.set('word/document.xml', parseXmlPart(`<w:document ${NS}><w:body>${body}</w:body></w:document>`, 'document.xml'));
  parts.set('word/_rels/document.xml.rels', parseXmlPart(`<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rels.join('')}</Relationships>`, 'rels'));
  parts.set('_rels/.rels', parseXmlPart(`<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="d" Type="${REL}/officeDocument" Target="word/document.xml"/></Relationships>`, 'rels'));
  return readDocumentModel(partsFromPackage({ parts, binaryParts: new Map(), importedDocuments: new Map() }), { guess: true });
}

/** Lays a small document out once, in guessing mode; `previous` is the pass before it. */
export function layOut(fixture: Fixture, options: { maxRestarts?: number; previous?: PassResult } = {}): PassResult {
  return layOutPass(readSmallDocument(fixture), { measurer, guess: true, ...options });
}

// Pages of ten lines of exactly 20 points: 6880 twips high with one-inch margins and no header room.
export const exact = '<w:spacing w:line="400" w:lineRule="exact" w:before="0" w:after="0"/>';
export const page = (extra = '') => `<w:sectPr><w:pgSz w:w="12240" w:h="6880"/><w:pgMar w:top="1440" w:bottom="1440" w:left="1440" w:right="1440" w:header="0" w:footer="0"/>${extra}</w:sectPr>`;
export const run = (text: string) => `<w:r><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman"/><w:sz w:val="24"/></w:rPr><w:t xml:space="preserve">${text}</w:t></w:r>`;
export const p = (inner: string, pPr = exact) => `<w:p><w:pPr>${pPr}</w:pPr>${inner}</w:p>`;
export const lines = (n: number, label = 'riga') => Array.from({ length: n }, (_, i) => run(`${label} ${i}`)).join('<w:r><w:br/></w:r>');
export const filler = (n: number) => Array.from({ length: n }, (_, i) => p(run(`testo ${i}`))).join('');
export const bookmark = (name: string) => `<w:bookmarkStart w:id="9" w:name="${name}"/><w:bookmarkEnd w:id="9"/>`;
export const pageBreak = '<w:r><w:br w:type="page"/></w:r>';
export const lineYs = (record: PageRecord) => record.body.filter((e) => e.kind === 'line').map((e) => e.y);

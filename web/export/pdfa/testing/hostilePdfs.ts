// Variations of a real printed PDF, each with one thing a PDF/A copy must not carry or cannot be
// made from: a script behind a bookmark, an attached program, LZW compression, CMYK colour, a
// font that is not embedded and whose dictionary names no type, and the file cut short right
// after its page tree.
import { PDFArray, PDFDocument, PDFName, PDFString, type PDFPage } from 'pdf-lib';

export const HOSTILE_MARKS = { script: 'app.launchURL("https://example.org/x")', program: 'MZ-programma-allegato', file: 'avvio.exe' };

export type HostileCase = 'outlineScript' | 'attachment' | 'lzw' | 'cmyk' | 'untypedFont' | 'cut';

// Nine-bit codes only: enough for the few bytes compressed here (the table stays below 511 entries).
export function lzwCompress(data: Uint8Array): Uint8Array {
  const codes = [256];
  const table = new Map<string, number>();
  const codeOf = (run: string) => (run.length === 1 ? run.charCodeAt(0) : table.get(run)!);
  let run = '';
  for (const byte of data) {
    const longer = run + String.fromCharCode(byte);
    if (run && !table.has(longer)) {
      codes.push(codeOf(run));
      table.set(longer, 258 + table.size);
      run = String.fromCharCode(byte);
    } else run = longer;
  }
  if (run) codes.push(codeOf(run));
  codes.push(257);
  const out = new Uint8Array(Math.ceil((codes.length * 9) / 8));
  codes.forEach((code, index) => {
    for (let bit = 0; bit < 9; bit++) if (code & (1 << (8 - bit))) out[(index * 9 + bit) >> 3] |= 0x80 >> ((index * 9 + bit) & 7);
  });
  return out;
}

function draw(doc: PDFDocument, page: PDFPage, operators: string): void {
  page.node.addContentStream(doc.context.register(doc.context.stream(`q ${operators} Q`)));
}

const EDITS: Record<Exclude<HostileCase, 'cut'>, (doc: PDFDocument) => void> = {
  outlineScript: (doc) => {
    const { context } = doc;
    const second = doc.getPages()[1];
    const script = context.obj({ S: 'JavaScript', JS: PDFString.of(HOSTILE_MARKS.script) });
    const outlines = context.nextRef();
    const [one, two] = [context.nextRef(), context.nextRef()];
    context.assign(one, context.obj({ Title: PDFString.of('Capitolo 1'), Parent: outlines, Next: two, A: script }));
    context.assign(two, context.obj({
      Title: PDFString.of('Capitolo 2'), Parent: outlines, Prev: one,
      A: { S: 'GoTo', D: [second.ref, PDFName.of('Fit')], Next: script },
    }));
    context.assign(outlines, context.obj({ Type: 'Outlines', First: one, Last: two, Count: 2 }));
    doc.catalog.set(PDFName.of('Outlines'), outlines);
  },
  attachment: (doc) => {
    const { context } = doc;
    const program = context.register(context.stream(HOSTILE_MARKS.program, { Type: 'EmbeddedFile' }));
    const annotation = context.register(context.obj({
      Type: 'Annot', Subtype: 'FileAttachment', Rect: [72, 72, 92, 92], Name: 'PushPin',
      FS: { Type: 'Filespec', F: PDFString.of(HOSTILE_MARKS.file), EF: { F: program } },
    }));
    const [page] = doc.getPages();
    const annots = page.node.lookupMaybe(PDFName.of('Annots'), PDFArray);
    if (annots) annots.push(annotation);
    else page.node.set(PDFName.of('Annots'), context.obj([annotation]));
  },
  lzw: (doc) => {
    const pixels = new Uint8Array([220, 40, 40, 40, 160, 60, 40, 60, 200, 250, 250, 250]);
    const image = doc.context.register(doc.context.stream(lzwCompress(pixels), {
      Type: 'XObject', Subtype: 'Image', Width: 2, Height: 2, ColorSpace: 'DeviceRGB', BitsPerComponent: 8, Filter: 'LZWDecode',
    }));
    const [page] = doc.getPages();
    page.node.setXObject(PDFName.of('ImLzw'), image);
    draw(doc, page, '60 0 0 60 420 700 cm /ImLzw Do');
  },
  cmyk: (doc) => draw(doc, doc.getPages()[0], '0 0.2 0.8 0 k 420 700 60 60 re f'),
  untypedFont: (doc) => {
    const [page] = doc.getPages();
    page.node.setFontDictionary(PDFName.of('FX'), doc.context.register(doc.context.obj({ Subtype: 'Type1', BaseFont: 'Helvetica' })));
    draw(doc, page, 'BT /FX 12 Tf 420 700 Td (Nota) Tj ET');
  },
};

// Cut at the end of the first object after the catalog: pages and their content are in the
// file, the fonts they draw with are not, and there is no cross-reference table or trailer.
function cutAfterCatalog(bytes: Uint8Array): Uint8Array {
  const text = new TextDecoder('latin1').decode(bytes);
  const catalog = text.indexOf('/Type /Catalog');
  const end = text.indexOf('endobj', catalog);
  if (catalog < 0 || end < 0) throw new Error('no catalog to cut after');
  return bytes.slice(0, end + 'endobj\n'.length);
}

/** Each case made from `printed`, a PDF printed by a browser (catalog before fonts). */
export async function hostilePdfs(printed: Uint8Array): Promise<Record<HostileCase, Uint8Array>> {
  const cases = { cut: cutAfterCatalog(printed) } as Record<HostileCase, Uint8Array>;
  for (const [name, edit] of Object.entries(EDITS)) {
    const doc = await PDFDocument.load(printed, { updateMetadata: false });
    edit(doc);
    cases[name as HostileCase] = await doc.save({ useObjectStreams: false });
  }
  return cases;
}

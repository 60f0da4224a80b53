// The checks a cleaned document must pass before it is written as PDF/A: every font embedded,
// no colour the sRGB output intent does not cover, nothing active left, every drawing readable.
import { PDFArray, PDFDict, PDFName, PDFRawStream, PDFRef, PDFStream, decodePDFRawStream, type PDFContext, type PDFObject, type PDFPage } from 'pdf-lib';
import { i18nMark } from '../../i18n';
import { activeContentLeft } from './activeContent';
import { scanContent } from './contentScan';
import { LZW_NOT_CONVERTIBLE } from './lzw';
import { pageGraph } from './pageGraph';
import { dictOf, pdfName } from './pdfObjects';

export const UNEMBEDDED_FONT = i18nMark('Il PDF contiene caratteri non incorporati: non può diventare PDF/A.');
export const DAMAGED_PDF = i18nMark('Il PDF è incompleto o danneggiato: alcune pagine non si leggono. Salvalo di nuovo dall’anteprima e riprova.');
export const CMYK_COLOUR = i18nMark('Il PDF usa colori CMYK, che il profilo sRGB del PDF/A non copre: non può diventare PDF/A.');
export const ACTIVE_CONTENT = i18nMark('Il PDF contiene azioni o allegati che non si possono togliere: non può diventare PDF/A.');

const FONT_FILES = ['FontFile', 'FontFile2', 'FontFile3'].map((key) => pdfName(key));

// Type 3 glyphs are drawn by the file's own content; a composite font's glyphs live in its
// descendant, which is checked as a font of its own.
function lacksFontFile(context: PDFContext, font: PDFDict): boolean {
  const subtype = font.get(pdfName('Subtype'));
  if (subtype === pdfName('Type3') || subtype === pdfName('Type0')) return false;
  const descriptor = dictOf(context, font.get(pdfName('FontDescriptor')));
  return !descriptor || !FONT_FILES.some((key) => descriptor.has(key));
}

interface FileFacts {
  typedFonts: PDFDict[];
  deviceCmyk: boolean;
}

// Device CMYK named anywhere but as the stand-in of an ICC profile, which covers its own colours.
function fileFacts(context: PDFContext): FileFacts {
  const facts: FileFacts = { typedFonts: [], deviceCmyk: false };
  const seen = new Set<PDFObject>();
  const visit = (value: PDFObject | undefined): void => {
    if (!value || value instanceof PDFRef || seen.has(value)) return;
    seen.add(value);
    if (value === PDFName.of('DeviceCMYK')) facts.deviceCmyk = true;
    const dict = value instanceof PDFStream ? value.dict : value instanceof PDFDict ? value : undefined;
    if (dict) {
      if (dict.get(pdfName('Type')) === pdfName('Font')) facts.typedFonts.push(dict);
      for (const [key, child] of dict.entries()) if (key !== pdfName('Alternate')) visit(child);
    } else if (value instanceof PDFArray) {
      for (const child of value.asArray()) visit(child);
    }
  };
  for (const [, object] of context.enumerateIndirectObjects()) visit(object);
  return facts;
}

function decoded(stream: PDFRawStream): Uint8Array {
  try {
    return decodePDFRawStream(stream).decode();
  } catch {
    throw new Error(DAMAGED_PDF);
  }
}

/** Throws the first reason the document cannot be written as PDF/A. */
export function assertArchivable(context: PDFContext, root: PDFObject | undefined, pages: readonly PDFPage[]): void {
  if (activeContentLeft(context, root)) throw new Error(ACTIVE_CONTENT);
  const graph = pageGraph(context, pages);
  const facts = fileFacts(context);
  if ([...graph.fonts, ...facts.typedFonts].some((font) => lacksFontFile(context, font))) throw new Error(UNEMBEDDED_FONT);
  if (facts.deviceCmyk) throw new Error(CMYK_COLOUR);
  for (const stream of graph.contents) {
    const found = scanContent(decoded(stream));
    if (found.cmyk) throw new Error(CMYK_COLOUR);
    if (found.lzw) throw new Error(LZW_NOT_CONVERTIBLE);
  }
}

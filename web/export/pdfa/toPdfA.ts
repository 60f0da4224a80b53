// Turns a PDF of the paginated thesis into PDF/A-2b: matching document information and XMP,
// an sRGB output intent, nothing that runs or submits, printable annotations. Fonts are not
// embedded here, so a PDF that lacks one is refused rather than passed off as PDF/A.
import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFRef,
  PDFStream,
  PDFString,
  type PDFContext,
  type PDFObject,
} from 'pdf-lib';
import { i18nMark } from '../../i18n';
import { xmlSafeText } from '../xmlText';
import type { PdfAInfo } from './pdfaInfo';
import { srgbProfile } from './srgbProfile';
import { xmpPacket } from './xmp';

export const PRODUCER = 'Scriptor PDF/A (pdf-lib)';
export const UNEMBEDDED_FONT = i18nMark('Il PDF contiene caratteri non incorporati: non può diventare PDF/A.');
export const ENCRYPTED_PDF = i18nMark('Il PDF è protetto da password: salvalo senza protezione e riprova.');

const ICC_REGISTRY = 'http://www.color.org';
const SRGB = 'sRGB IEC61966-2.1';
const KEPT_ACTIONS = new Set(['/URI', '/GoTo']);
const FONT_FILES = ['FontFile', 'FontFile2', 'FontFile3'].map((key) => PDFName.of(key));

const name = (key: string) => PDFName.of(key);

function randomUuid(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const hex = Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function dictOf(context: PDFContext, value: PDFObject | undefined): PDFDict | undefined {
  const resolved = value instanceof PDFRef ? context.lookup(value) : value;
  if (resolved instanceof PDFDict) return resolved;
  return resolved instanceof PDFStream ? resolved.dict : undefined;
}

function arrayOf(context: PDFContext, value: PDFObject | undefined): PDFArray | undefined {
  const resolved = value instanceof PDFRef ? context.lookup(value) : value;
  return resolved instanceof PDFArray ? resolved : undefined;
}

// Type 3 glyphs are drawn by the file's own content; a composite font's glyphs live in its
// descendant, which is a font dictionary of its own and checked as one.
function lacksFontFile(context: PDFContext, font: PDFDict): boolean {
  const subtype = font.get(name('Subtype'));
  if (subtype === name('Type3') || subtype === name('Type0')) return false;
  const descriptor = dictOf(context, font.get(name('FontDescriptor')));
  return !descriptor || !FONT_FILES.some((key) => descriptor.has(key));
}

/** The first font that is not embedded, wherever it sits (pages, forms, annotations). */
function unembeddedFont(context: PDFContext): string | null {
  const seen = new Set<PDFObject>();
  const visit = (value: PDFObject | undefined): string | null => {
    if (!value || value instanceof PDFRef || seen.has(value)) return null;
    seen.add(value);
    const dict = value instanceof PDFStream ? value.dict : value instanceof PDFDict ? value : undefined;
    if (dict) {
      if (dict.get(name('Type')) === name('Font') && lacksFontFile(context, dict)) {
        return dict.get(name('BaseFont'))?.toString() ?? 'font';
      }
      for (const [, child] of dict.entries()) {
        const found = visit(child);
        if (found) return found;
      }
    } else if (value instanceof PDFArray) {
      for (const child of value.asArray()) {
        const found = visit(child);
        if (found) return found;
      }
    }
    return null;
  };
  for (const [, object] of context.enumerateIndirectObjects()) {
    const found = visit(object);
    if (found) return found;
  }
  return null;
}

function cleanInfo(info: PdfAInfo): PdfAInfo {
  return {
    title: xmlSafeText(info.title),
    author: xmlSafeText(info.author),
    subject: xmlSafeText(info.subject),
    lang: xmlSafeText(info.lang),
    creator: xmlSafeText(info.creator),
    keywords: info.keywords?.map((keyword) => xmlSafeText(keyword)).filter(Boolean),
  };
}

// A fresh dictionary: entries of the source PDF (an author, say) would contradict the XMP.
function writeDocumentInformation(doc: PDFDocument, info: PdfAInfo, date: Date): void {
  const entries: Record<string, PDFObject> = {
    Title: PDFHexString.fromText(info.title),
    Creator: PDFHexString.fromText(info.creator),
    Producer: PDFHexString.fromText(PRODUCER),
    CreationDate: PDFString.fromDate(date),
    ModDate: PDFString.fromDate(date),
  };
  if (info.author) entries.Author = PDFHexString.fromText(info.author);
  if (info.subject) entries.Subject = PDFHexString.fromText(info.subject);
  if (info.keywords?.length) entries.Keywords = PDFHexString.fromText(info.keywords.join(', '));
  doc.context.trailerInfo.Info = doc.context.register(doc.context.obj(entries));
  // The viewer shows the title rather than the file name in its window bar.
  doc.catalog.getOrCreateViewerPreferences().setDisplayDocTitle(true);
  doc.setLanguage(info.lang);
}

function writeOutputIntent(doc: PDFDocument): void {
  const { context } = doc;
  const profile = context.register(context.flateStream(srgbProfile(), { N: 3 }));
  const intent = context.obj({
    Type: 'OutputIntent',
    S: 'GTS_PDFA1',
    OutputConditionIdentifier: PDFString.of(SRGB),
    RegistryName: PDFString.of(ICC_REGISTRY),
    Info: PDFString.of(SRGB),
    DestOutputProfile: profile,
  });
  doc.catalog.set(name('OutputIntents'), context.obj([intent]));
}

// Annotations print; fields lose their widgets (without its form a widget is a dead control,
// and a button's appearance is not one PDF/A accepts); only link actions stay.
function cleanAnnotations(context: PDFContext, annots: PDFArray): void {
  for (let index = annots.size() - 1; index >= 0; index--) {
    if (dictOf(context, annots.get(index))?.get(name('Subtype')) === name('Widget')) annots.remove(index);
  }
  for (const entry of annots.asArray()) {
    const annotation = dictOf(context, entry);
    if (!annotation) continue;
    annotation.set(name('F'), PDFNumber.of(4));
    annotation.delete(name('AA'));
    const action = dictOf(context, annotation.get(name('A')));
    if (action && !KEPT_ACTIONS.has(String(action.get(name('S'))))) annotation.delete(name('A'));
  }
}

function removeActiveContent(doc: PDFDocument): void {
  const { context, catalog } = doc;
  for (const key of ['AA', 'OpenAction', 'AcroForm']) catalog.delete(name(key));
  const names = dictOf(context, catalog.get(name('Names')));
  names?.delete(name('JavaScript'));
  names?.delete(name('EmbeddedFiles'));
  for (const page of doc.getPages()) {
    const node = page.node;
    node.delete(name('AA'));
    const annots = arrayOf(context, node.get(name('Annots')));
    if (annots) cleanAnnotations(context, annots);
    const group = dictOf(context, node.get(name('Group')));
    if (group && !group.has(name('CS'))) group.set(name('CS'), name('DeviceRGB'));
  }
}

// Everything the document no longer reaches from its catalog and information, so that removed
// scripts and attached files are not written out with the rest.
function dropUnreachable(context: PDFContext): void {
  const reached = new Set<PDFRef>();
  const visit = (value: PDFObject | undefined): void => {
    if (value instanceof PDFRef) {
      if (reached.has(value)) return;
      reached.add(value);
      visit(context.lookup(value));
    } else if (value instanceof PDFDict || value instanceof PDFStream) {
      for (const [, child] of (value instanceof PDFStream ? value.dict : value).entries()) visit(child);
    } else if (value instanceof PDFArray) {
      for (const child of value.asArray()) visit(child);
    }
  };
  visit(context.trailerInfo.Root);
  visit(context.trailerInfo.Info);
  for (const [ref] of context.enumerateIndirectObjects()) if (!reached.has(ref)) context.delete(ref);
}

/** PDF/A-2b bytes of the PDF; throws with the reason when the PDF cannot become one. */
export async function toPdfA(pdfBytes: Uint8Array, info: PdfAInfo): Promise<Uint8Array> {
  const doc = await PDFDocument.load(pdfBytes, { updateMetadata: false, ignoreEncryption: true });
  if (doc.isEncrypted) throw new Error(ENCRYPTED_PDF);
  if (unembeddedFont(doc.context)) throw new Error(UNEMBEDDED_FONT);

  const clean = cleanInfo(info);
  const date = new Date(Math.floor(Date.now() / 1000) * 1000);
  const id = randomUuid();
  writeDocumentInformation(doc, clean, date);

  const xmp = new TextEncoder().encode(xmpPacket(clean, { date, producer: PRODUCER, id }));
  doc.catalog.set(name('Metadata'), doc.context.register(doc.context.stream(xmp, { Type: 'Metadata', Subtype: 'XML', Length: xmp.length })));
  writeOutputIntent(doc);
  removeActiveContent(doc);
  dropUnreachable(doc.context);

  const hex = id.replace(/-/g, '');
  doc.context.trailerInfo.ID = doc.context.obj([PDFHexString.of(hex), PDFHexString.of(hex)]);
  return doc.save({ useObjectStreams: false, addDefaultPage: false, updateFieldAppearances: false });
}

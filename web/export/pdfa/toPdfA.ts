// Turns a PDF of the paginated thesis into PDF/A-2b: matching document information and XMP,
// an sRGB output intent, nothing that runs, plays, submits or is attached, printable
// annotations, no LZW. Fonts and colours are not converted here: a PDF that lacks a font or
// uses colour the intent does not cover is refused, as is one whose pages are not all in the
// file. The cleaned document is checked whole before it is written, so a copy is only ever
// saved once it has passed.
import { PDFDict, PDFDocument, PDFHexString, PDFRef, PDFString, type PDFContext, type PDFObject } from 'pdf-lib';
import { i18nMark } from '../../i18n';
import { xmlSafeText } from '../xmlText';
import { removeActiveContent } from './activeContent';
import { assertArchivable, DAMAGED_PDF } from './archiveChecks';
import { replaceLzwStreams } from './lzw';
import { completePages } from './pageGraph';
import type { PdfAInfo } from './pdfaInfo';
import { childrenOf, dictOf, pdfName as name } from './pdfObjects';
import { srgbProfile } from './srgbProfile';
import { xmpPacket } from './xmp';

export { ACTIVE_CONTENT, CMYK_COLOUR, DAMAGED_PDF, UNEMBEDDED_FONT } from './archiveChecks';
export { LZW_NOT_CONVERTIBLE } from './lzw';

export const PRODUCER = 'Scriptor PDF/A (pdf-lib)';
export const ENCRYPTED_PDF = i18nMark('Il PDF è protetto da password: salvalo senza protezione e riprova.');

const ICC_REGISTRY = 'http://www.color.org';
const SRGB = 'sRGB IEC61966-2.1';

function randomUuid(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const hex = Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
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

// Everything the document no longer reaches from its catalog and information, so that removed
// scripts and attached files are not written out with the rest.
function dropUnreachable(context: PDFContext): void {
  const reached = new Set<PDFRef>();
  const visit = (value: PDFObject | undefined): void => {
    if (value instanceof PDFRef) {
      if (reached.has(value)) return;
      reached.add(value);
      visit(context.lookup(value));
    } else if (value) {
      for (const child of childrenOf(value)) visit(child);
    }
  };
  visit(context.trailerInfo.Root);
  visit(context.trailerInfo.Info);
  for (const [ref] of context.enumerateIndirectObjects()) if (!reached.has(ref)) context.delete(ref);
}

// Pages whose transparency group names no colour space blend in the output intent's.
function setGroupColourSpaces(context: PDFContext, pages: readonly PDFDict[]): void {
  for (const page of pages) {
    const group = dictOf(context, page.get(name('Group')));
    if (group && !group.has(name('CS'))) group.set(name('CS'), name('DeviceRGB'));
  }
}

/** PDF/A-2b bytes of the PDF; throws with the reason when the PDF cannot become one. */
export async function toPdfA(pdfBytes: Uint8Array, info: PdfAInfo): Promise<Uint8Array> {
  const doc = await PDFDocument.load(pdfBytes, { updateMetadata: false, ignoreEncryption: true });
  if (doc.isEncrypted) throw new Error(ENCRYPTED_PDF);
  const pages = completePages(doc);
  if (!pages) throw new Error(DAMAGED_PDF);
  const { context } = doc;
  const pageNodes = pages.map((page) => page.node);

  const clean = cleanInfo(info);
  const date = new Date(Math.floor(Date.now() / 1000) * 1000);
  const id = randomUuid();
  writeDocumentInformation(doc, clean, date);
  const xmp = new TextEncoder().encode(xmpPacket(clean, { date, producer: PRODUCER, id }));
  doc.catalog.set(name('Metadata'), context.register(context.stream(xmp, { Type: 'Metadata', Subtype: 'XML', Length: xmp.length })));
  writeOutputIntent(doc);
  removeActiveContent(context, doc.catalog, pageNodes);
  setGroupColourSpaces(context, pageNodes);
  dropUnreachable(context);
  replaceLzwStreams(context);
  assertArchivable(context, context.trailerInfo.Root, pages);

  const hex = id.replace(/-/g, '');
  context.trailerInfo.ID = context.obj([PDFHexString.of(hex), PDFHexString.of(hex)]);
  return doc.save({ useObjectStreams: false, addDefaultPage: false, updateFieldAppearances: false });
}

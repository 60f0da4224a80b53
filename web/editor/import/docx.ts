// Word documents: converted to HTML by mammoth, their notes turned into footnote calls,
// their title taken from the core properties or the Title-styled paragraph.
import JSZip from 'jszip';
import mammoth from 'mammoth';
import { parseInertHtml } from '../../document/html';
import { i18nMark } from '../../i18n';
import { readZipDirectory } from './zipDirectory';
import { inflatedLength } from './zipInflation';

const STYLE_MAP = ["p[style-name='Title'] => h1.doc-title:fresh", "p[style-name='Titolo'] => h1.doc-title:fresh"];
const DC_NAMESPACE = 'http://purl.org/dc/elements/1.1/';
const NOTE_KINDS = ['footnote', 'endnote'];

export const TOO_LARGE_INFLATED_MESSAGE = i18nMark(
  'Il file è troppo grande una volta decompresso: non può essere importato.',
);
// Far beyond any real thesis, well below what freezes the page: a document's parts once
// inflated, and how much they may grow from the file's size.
const LARGEST_INFLATED = 200 * 1024 * 1024;
const HIGHEST_RATIO = 100;
// Below this, growth alone says nothing: a small document is harmless however it compresses.
const RATIO_CHECKED_FROM = 10 * 1024 * 1024;

const inflationBound = (fileSize: number) =>
  Math.min(LARGEST_INFLATED, Math.max(RATIO_CHECKED_FROM, HIGHEST_RATIO * fileSize));

/**
 * Refuses a document whose parts would inflate past the bound: first by what its directory
 * claims (a directory that cannot be read claims too much), then by inflating each part up
 * to what it claims, so a part that understates its size is stopped as soon as it grows past
 * its claim (the reader would refuse it only after inflating all of it).
 */
export async function checkInflatedSize(bytes: Uint8Array): Promise<void> {
  const directory = readZipDirectory(bytes);
  if (!directory) return; // not a ZIP: the converter says so in its own words
  const bound = inflationBound(bytes.length);
  const tooLarge = () => new Error(TOO_LARGE_INFLATED_MESSAGE);
  if (!directory.readable) throw tooLarge();
  if (directory.entries.reduce((sum, entry) => sum + entry.uncompressed, 0) > bound) throw tooLarge();
  for (const entry of directory.entries) {
    if ((await inflatedLength(bytes, entry, entry.uncompressed)) > entry.uncompressed) throw tooLarge();
  }
}

/** dc:title of docProps/core.xml; empty when missing or unreadable. */
export async function docxCoreTitle(bytes: Uint8Array): Promise<string> {
  try {
    const zip = await JSZip.loadAsync(bytes);
    const xml = await zip.file('docProps/core.xml')?.async('string');
    if (!xml) return '';
    const core = new DOMParser().parseFromString(xml, 'application/xml');
    return core.getElementsByTagNameNS(DC_NAMESPACE, 'title')[0]?.textContent?.trim() ?? '';
  } catch {
    return '';
  }
}

/**
 * mammoth writes note calls as links to a numbered list at the end of the document; the thesis
 * keeps the note text in the call itself, so each call gets its text and the list goes.
 */
function inlineNotes(doc: Document): void {
  for (const kind of NOTE_KINDS) {
    const texts = new Map<string, string>();
    for (const item of doc.querySelectorAll(`li[id^="${kind}-"]`)) {
      item.querySelectorAll(`a[href^="#${kind}-ref-"]`).forEach((back) => back.remove());
      texts.set(item.id, (item.textContent ?? '').replace(/\s+/g, ' ').trim());
      const list = item.parentElement;
      item.remove();
      if (list && list.children.length === 0) list.remove();
    }
    for (const link of doc.querySelectorAll(`sup > a[href^="#${kind}-"]`)) {
      const text = texts.get(link.getAttribute('href')!.slice(1));
      if (text === undefined) continue;
      const call = doc.createElement('sup');
      call.setAttribute('data-footnote', '');
      call.setAttribute('data-text', text);
      link.parentElement!.replaceWith(call);
    }
  }
}

/** The first Title-styled paragraph becomes the document's title element, not a chapter. */
function liftTitle(doc: Document): void {
  const title = doc.querySelector('h1.doc-title');
  if (!title) return;
  doc.title = (title.textContent ?? '').trim();
  title.remove();
}

export async function docxToDocument(bytes: Uint8Array): Promise<{ doc: Document; coreTitle: string }> {
  await checkInflatedSize(bytes);
  const arrayBuffer = bytes.slice().buffer;
  const [converted, coreTitle] = await Promise.all([
    mammoth.convertToHtml(
      // The browser build reads arrayBuffer, the Node build (tests) reads buffer.
      { arrayBuffer, buffer: bytes } as unknown as { arrayBuffer: ArrayBuffer },
      // Never follow links from the document to files outside it.
      { styleMap: STYLE_MAP, externalFileAccess: false },
    ),
    docxCoreTitle(bytes),
  ]);
  const doc = parseInertHtml(converted.value);
  liftTitle(doc);
  inlineNotes(doc);
  return { doc, coreTitle };
}

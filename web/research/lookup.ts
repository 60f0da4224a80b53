// Turns a DOI, an ISBN or a web address into a filled-in source: Crossref, Open Library with
// Google Books behind it, or the page's own meta tags. A lookup writes nothing: the caller
// decides what to keep.
import type { Person, Source, SourceType } from '../document/project';
import { parseInertHtml } from '../document/html';
import { i18nMark } from '../i18n';
import { emptySource, parsePersons } from '../export/sources';
import { fetchJson, fetchUrl } from '../language/http';
import { bareDoi, detectIdentifier, looksLikeDoi } from './identifiers';
import { markupToText } from './markupText';
import { cleanText, firstYear, todayIso } from './sourceFields';

/** Base addresses of the services (tests point them at loopback fakes). */
export const SOURCE_ENDPOINTS = {
  crossref: 'https://api.crossref.org',
  openLibrary: 'https://openlibrary.org',
  googleBooks: 'https://www.googleapis.com',
};

/** A lookup that has not answered by then has failed; the shell's own limits never end a slow trickle. */
export const LOOKUP_TIME_LIMIT_MS = 20_000;

export const ISBN_NOT_FOUND = i18nMark('ISBN non trovato');

export type LookedUpSource = Omit<Source, 'id' | 'createdAt'>;

export const CROSSREF_TYPES: Record<string, SourceType> = {
  'journal-article': 'article',
  'proceedings-article': 'article',
  'posted-content': 'article',
  book: 'book',
  monograph: 'book',
  'edited-book': 'book',
  'reference-book': 'book',
  'book-chapter': 'chapter',
  'book-section': 'chapter',
  'book-part': 'chapter',
  dissertation: 'thesis',
  report: 'report',
  'report-component': 'report',
  dataset: 'other',
};

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);
const objectAt = (value: unknown, key: string): Json => (isObject(value) && isObject(value[key]) ? value[key] : {});
const listAt = (value: unknown, key: string): unknown[] => (isObject(value) && Array.isArray(value[key]) ? value[key] : []);
const first = (value: unknown): unknown => (Array.isArray(value) ? value[0] : value);
const firstObject = (list: unknown[]): Json => (isObject(list[0]) ? list[0] : {});

function blank(): LookedUpSource {
  const { id: _id, createdAt: _createdAt, ...fields } = emptySource();
  return fields;
}

/** "Title: Subtitle", with only the parts present. */
function titleOf(title: unknown, subtitle: unknown): string {
  return [markupToText(first(title)), markupToText(first(subtitle))].filter(Boolean).join(': ');
}

/** A number as text: volume "12" and volume 12 are the same. */
const numberOrText = (value: unknown) => cleanText(typeof value === 'number' ? String(value) : value);

function crossrefPersons(list: unknown[]): Person[] {
  return list
    .filter(isObject)
    .map((p) => (typeof p.family === 'string' ? { family: cleanText(p.family), given: cleanText(p.given) } : { family: cleanText(p.name), given: '' }))
    .filter((p) => p.family !== '');
}

function crossrefYear(m: Json): string {
  for (const key of ['issued', 'published']) {
    const year = first(listAt(m[key], 'date-parts')[0]);
    if (typeof year === 'number' && Number.isFinite(year)) return String(year);
  }
  return '';
}

export async function lookupDoi(doi: string): Promise<LookedUpSource> {
  const answer = await fetchJson(`${SOURCE_ENDPOINTS.crossref}/works/${encodeURIComponent(doi)}`);
  if (!isObject(answer) || !isObject(answer.message)) throw new Error(i18nMark('Risposta non valida del servizio'));
  const m = answer.message;
  const isbn = Array.isArray(m.ISBN) ? cleanText(m.ISBN[0]) : '';
  return {
    ...blank(),
    type: CROSSREF_TYPES[cleanText(m.type)] ?? 'other',
    authors: crossrefPersons(listAt(m, 'author')),
    editors: crossrefPersons(listAt(m, 'editor')),
    title: titleOf(m.title, m.subtitle),
    container: markupToText(first(m['container-title'])),
    publisher: cleanText(m.publisher),
    place: cleanText(m['publisher-location']),
    year: crossrefYear(m),
    volume: numberOrText(m.volume),
    issue: numberOrText(m.issue),
    pages: numberOrText(m.page),
    doi: bareDoi(cleanText(m.DOI) || doi),
    isbn,
  };
}

const firstPerson = (text: unknown): Person[] => parsePersons(cleanText(text)).slice(0, 1);

async function openLibraryBook(isbn: string): Promise<LookedUpSource | null> {
  const key = `ISBN:${isbn}`;
  const query = new URLSearchParams({ bibkeys: key, format: 'json', jscmd: 'data' });
  const answer = await fetchJson(`${SOURCE_ENDPOINTS.openLibrary}/api/books?${query}`);
  const book = objectAt(answer, key);
  if (Object.keys(book).length === 0) return null;
  return {
    ...blank(),
    type: 'book',
    authors: listAt(book, 'authors').flatMap((author) => firstPerson(isObject(author) ? author.name : '')),
    title: titleOf(book.title, book.subtitle),
    publisher: cleanText(firstObject(listAt(book, 'publishers')).name),
    place: cleanText(firstObject(listAt(book, 'publish_places')).name),
    year: firstYear(cleanText(book.publish_date)),
    isbn,
  };
}

async function googleBook(isbn: string): Promise<LookedUpSource> {
  const query = new URLSearchParams({ q: `isbn:${isbn}` });
  const answer = await fetchJson(`${SOURCE_ENDPOINTS.googleBooks}/books/v1/volumes?${query}`);
  const info = objectAt(firstObject(listAt(answer, 'items')), 'volumeInfo');
  if (Object.keys(info).length === 0) throw new Error(ISBN_NOT_FOUND);
  return {
    ...blank(),
    type: 'book',
    authors: listAt(info, 'authors').flatMap(firstPerson),
    title: titleOf(info.title, info.subtitle),
    publisher: cleanText(info.publisher),
    year: firstYear(cleanText(info.publishedDate)),
    isbn,
  };
}

export async function lookupIsbn(isbn: string): Promise<LookedUpSource> {
  // Open Library first; whatever goes wrong there, Google Books is asked.
  const book = await openLibraryBook(isbn).catch(() => null);
  return book ?? googleBook(isbn);
}

function pageMeta(doc: Document) {
  const metas = [...doc.querySelectorAll('meta')];
  const named = (name: string) => metas.filter((m) => m.getAttribute('name') === name || m.getAttribute('property') === name);
  const meta = (...names: string[]) => {
    for (const name of names) {
      const value = named(name).map((m) => cleanText(m.getAttribute('content'))).find(Boolean);
      if (value) return value;
    }
    return '';
  };
  const metaAll = (name: string) => metas.filter((m) => m.getAttribute('name') === name).map((m) => cleanText(m.getAttribute('content'))).filter(Boolean);
  return { meta, metaAll };
}

function hostName(address: string): string {
  try {
    return new URL(address).hostname.replace(/^www\./, '');
  } catch {
    return address;
  }
}

export async function lookupWebPage(address: string): Promise<LookedUpSource> {
  const { bytes } = await fetchUrl(address);
  const doc = parseInertHtml(new TextDecoder().decode(bytes));
  const { meta, metaAll } = pageMeta(doc);
  const doi = meta('citation_doi', 'dc.identifier', 'DC.identifier');
  if (doi && looksLikeDoi(doi)) {
    try {
      return { ...(await lookupDoi(bareDoi(doi))), url: address };
    } catch {
      // The page's own meta tags still describe it.
    }
  }
  const authorTexts = metaAll('citation_author');
  const authors = (authorTexts.length ? authorTexts : [meta('author', 'article:author', 'dc.creator')])
    .filter((text) => text && !/^https?:/i.test(text))
    .flatMap(parsePersons);
  const date = meta('citation_publication_date', 'citation_date', 'article:published_time', 'date', 'dc.date');
  const journal = meta('citation_journal_title');
  const host = hostName(address);
  return {
    ...blank(),
    type: journal ? 'article' : 'web',
    authors,
    // A page with no title of its own (or no HTML at all) is named after its site.
    title: meta('citation_title', 'og:title', 'twitter:title') || cleanText(doc.title) || host,
    container: journal || meta('og:site_name') || host,
    publisher: meta('citation_publisher'),
    year: firstYear(date),
    volume: meta('citation_volume'),
    issue: meta('citation_issue'),
    pages: [meta('citation_firstpage'), meta('citation_lastpage')].filter(Boolean).join('-'),
    url: address,
    accessed: todayIso(),
  };
}

function withinTimeLimit<T>(work: Promise<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(i18nMark('Tempo scaduto'))), LOOKUP_TIME_LIMIT_MS);
    work.then(resolve, reject).finally(() => clearTimeout(timer));
  });
}

/** Fails with an Italian message key, shown by the caller through translate. */
export async function lookupSource(text: string): Promise<LookedUpSource> {
  const { kind, value } = detectIdentifier(text);
  const work = kind === 'doi' ? lookupDoi(value) : kind === 'isbn' ? lookupIsbn(value) : kind === 'url' ? lookupWebPage(value) : null;
  if (!work) throw new Error(i18nMark('Inserisci un DOI (10.xxxx/…), un ISBN o un indirizzo web'));
  return withinTimeLimit(work);
}

// What the source dialog shows for each type of source, with the labels of the fields, and the
// two small value helpers every reader of outside data uses.
import type { Source, SourceType } from '../document/project';
import { i18nMark } from '../i18n';

export type SourceField = Exclude<keyof Source, 'id' | 'createdAt' | 'type' | 'authors' | 'title' | 'note'>;

/** The fields shown besides type, authors and title; the others stay in the record, hidden. */
export const SOURCE_FIELDS: Record<SourceType, readonly SourceField[]> = {
  book: ['publisher', 'place', 'year', 'edition', 'isbn', 'doi', 'url'],
  article: ['container', 'year', 'volume', 'issue', 'pages', 'doi', 'url'],
  chapter: ['container', 'editors', 'publisher', 'place', 'year', 'pages', 'isbn', 'doi'],
  thesis: ['institution', 'year', 'url'],
  web: ['container', 'year', 'url', 'accessed'],
  report: ['publisher', 'place', 'year', 'url', 'doi'],
  other: ['container', 'publisher', 'place', 'year', 'url'],
};

// UI texts: callers show them through translate.
export const SOURCE_FIELD_LABELS: Record<Exclude<SourceField, 'container'>, string> = {
  publisher: i18nMark('Editore'),
  place: i18nMark('Luogo di edizione'),
  year: i18nMark('Anno'),
  edition: i18nMark('Edizione (n.)'),
  isbn: i18nMark('ISBN'),
  doi: i18nMark('DOI'),
  url: i18nMark('Indirizzo web'),
  volume: i18nMark('Volume / annata'),
  issue: i18nMark('Numero'),
  pages: i18nMark('Pagine (es. 45-67)'),
  institution: i18nMark('Università'),
  accessed: i18nMark('Consultato il'),
  editors: i18nMark('Curatori'),
};

/** The container's label depends on what contains the source. */
export function containerLabel(type: SourceType): string {
  switch (type) {
    case 'article':
      return i18nMark('Rivista');
    case 'chapter':
      return i18nMark('Titolo del volume');
    case 'web':
      return i18nMark('Nome del sito');
    default:
      return i18nMark('Collana / contenitore');
  }
}

/** One line of text: whitespace runs become one space; anything but a string is empty. */
export function cleanText(value: unknown): string {
  return typeof value === 'string' ? value.replace(/\s+/g, ' ').trim() : '';
}

/** Today as year-month-day of the UTC calendar. */
export function todayIso(): string {
  return new Date().toISOString().slice(0, 10);
}

/** The first four-digit run of a text, else empty. */
export function firstYear(text: string): string {
  return /\d{4}/.exec(text)?.[0] ?? '';
}

// Source records in lists and pickers: types, one-line labels, sorting, person lists.
import type { Person, Source, SourceType } from '../document/project';
import { i18nMark, translate } from '../i18n';
import { creators, inverted, shortAuthors, tidySource } from './citation/pieces';

// Labels are UI texts: callers show them through translate.
export const SOURCE_TYPES: readonly { id: SourceType; label: string }[] = [
  { id: 'book', label: i18nMark('Libro') },
  { id: 'article', label: i18nMark('Articolo di rivista') },
  { id: 'chapter', label: i18nMark('Capitolo di un libro') },
  { id: 'thesis', label: i18nMark('Tesi') },
  { id: 'web', label: i18nMark('Pagina web') },
  { id: 'report', label: i18nMark('Rapporto / documento') },
  { id: 'other', label: i18nMark('Altro') },
];

// A blank book; the caller gives it an id and a creation time when it is stored.
export function emptySource(): Source {
  return {
    id: '', createdAt: 0, type: 'book', authors: [], editors: [], title: '', container: '', publisher: '',
    place: '', year: '', volume: '', issue: '', pages: '', edition: '', doi: '', isbn: '', url: '', accessed: '',
    institution: '', note: '',
  };
}

// Rossi e Bianchi 2020 – Title
export function sourceLabel(source: Source): string {
  const tidy = tidySource(source);
  const who = shortAuthors(creators(tidy).persons, 3, 'e') || tidy.container || translate('Senza autore');
  const year = tidy.year ? ` ${tidy.year}` : '';
  return `${who}${year} – ${tidy.title || translate('Senza titolo')}`;
}

const collator = new Intl.Collator('it');

function sortKey(source: Source): string {
  const tidy = tidySource(source);
  const first = creators(tidy).persons[0]?.family || tidy.title;
  return `${first.toLocaleLowerCase('it')}|${tidy.year}|${tidy.title.toLocaleLowerCase('it')}`;
}

export function sortSources(sources: readonly Source[]): Source[] {
  const keyed = sources.map((source) => ({ source, key: sortKey(source) }));
  keyed.sort((a, b) => collator.compare(a.key, b.key));
  return keyed.map(({ source }) => source);
}

// "Rossi, Mario; Anna Bianchi" or one person a line.
export function parsePersons(text: string): Person[] {
  return text
    .split(/[\n\r;]+/)
    .map((part) => part.trim())
    .filter(Boolean)
    .map((part) => {
      const comma = part.indexOf(',');
      if (comma >= 0) return { family: part.slice(0, comma).trim(), given: part.slice(comma + 1).trim() };
      const words = part.split(/\s+/);
      return { family: words[words.length - 1], given: words.slice(0, -1).join(' ') };
    });
}

export function formatPersons(persons: readonly Person[]): string {
  return persons.map(inverted).join('; ');
}

// Text pieces shared by every citation style: punctuation, ranges, names, locators.
import type { Person, Source, SourceType } from '../../document/project';
import { citationLanguage, L } from './language';

const TEXT_FIELDS = [
  'title', 'container', 'publisher', 'place', 'year', 'volume', 'issue', 'pages', 'edition', 'doi', 'isbn',
  'url', 'accessed', 'institution',
] as const;

function tidyPerson(person: Partial<Person> | null | undefined): Person {
  return { family: String(person?.family ?? '').trim(), given: String(person?.given ?? '').trim() };
}

// A copy with every text trimmed and every missing field supplied, so that the styles
// can test fields for presence and a source from an older or hand-edited file formats too.
export function tidySource(source: Source): Source {
  const tidy: Source = { ...source };
  for (const field of TEXT_FIELDS) tidy[field] = String(source[field] ?? '').trim();
  tidy.type = (String(source.type ?? '').trim() || 'book') as SourceType;
  // A part without the whole it belongs to (no journal, no book title) stands as a work of its own:
  // otherwise every style writes "in" before nothing.
  if ((tidy.type === 'article' || tidy.type === 'chapter') && !tidy.container) tidy.type = 'other';
  tidy.authors = Array.isArray(source.authors) ? source.authors.map(tidyPerson) : [];
  tidy.editors = Array.isArray(source.editors) ? source.editors.map(tidyPerson) : [];
  return tidy;
}

// x trimmed, closed with a full stop unless it already ends a sentence.
export function sentence(text: string): string {
  const trimmed = text.trim();
  return !trimmed || /[.!?]$/.test(trimmed) ? trimmed : `${trimmed}.`;
}

// 12 - 15 and 12-15 both become 12–15.
export function range(text: string): string {
  return text.trim().replace(/\s*[-–]\s*/g, '–');
}

export function yearOrNoDate(source: Source): string {
  return source.year.trim() || L('noDate');
}

export function capitalize(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function edition(text: string): string {
  const given = text.trim();
  const ordinal = citationLanguage().startsWith('it') && /^\d+$/.test(given) ? 'ª' : '';
  return `${given}${ordinal} ${L('edition')}`;
}

const DOI_RESOLVER = 'https://doi.org/';

export function doiUrl(doi: string): string {
  const bare = doi.trim().replace(/^https?:\/\/(dx\.)?doi\.org\//i, '');
  return bare ? DOI_RESOLVER + bare : '';
}

export function joinPresent(parts: readonly string[], separator: string): string {
  return parts.map((part) => part.trim()).filter(Boolean).join(separator);
}

// PP: Torino: Einaudi
export function placePublisher(source: Source): string {
  return joinPresent([source.place, source.publisher], ': ');
}

// PY: Einaudi, Torino 2020
export function publisherPlaceYear(source: Source): string {
  return joinPresent([source.publisher, joinPresent([source.place, source.year], ' ')], ', ');
}

export function initials(given: string): string {
  return given
    .split(/[\s-]+/)
    .filter(Boolean)
    .map((part) => `${part.charAt(0).toUpperCase()}.`)
    .join(' ');
}

export type NameForm = (person: Person) => string;

export const inverted: NameForm = (p) => joinPresent([p.family, p.given], ', ');
export const direct: NameForm = (p) => joinPresent([p.given, p.family], ' ');
export const initialsFirst: NameForm = (p) => joinPresent([initials(p.given), p.family], ' ');
export const invertedInitials: NameForm = (p) => joinPresent([p.family, initials(p.given)], ', ');

// One name as it is; more: all but the last joined by ", ", then the separator, then the last.
export function list(names: readonly string[], lastSeparator: string): string {
  if (names.length < 2) return names.join('');
  return names.slice(0, -1).join(', ') + lastSeparator + names[names.length - 1];
}

// Types that every style formats by its book rule.
export function isBookLike(type: string): boolean {
  return !['article', 'chapter', 'thesis', 'web'].includes(type);
}

// The persons named where the authors stand: the authors, or for a book with editors
// only, its editors (then marked with the "edited by" label by the style).
export function creators(source: Source): { persons: Person[]; edited: boolean } {
  if (source.authors.length || !isBookLike(source.type) || !source.editors.length) {
    return { persons: source.authors, edited: false };
  }
  return { persons: source.editors, edited: true };
}

// Editors standing where the authors would, followed by the "edited by" label.
export function editedBy(names: string, label = L('editedBy')): string {
  return `${names} (${label})`;
}

// Given name first, the last one after the conjunction: Mario Rossi and Anna Bianchi.
export function directList(persons: readonly Person[]): string {
  return list(persons.map(direct), ` ${L('and')} `);
}

export function shortAuthors(persons: readonly Person[], limit: number, conjunction: string): string {
  const families = persons.map((p) => p.family.trim()).filter(Boolean);
  if (!families.length) return '';
  if (families.length >= limit) return `${families[0]} et al.`;
  return families.join(` ${conjunction} `);
}

// The title up to its first ":", ".", "?" or "!"; a long head is cut to four words.
export function shortTitle(title: string): string {
  const head = title.split(/[:.?!]/)[0].trim();
  const words = head.split(/\s+/).filter(Boolean);
  return words.length > 5 ? words.slice(0, 4).join(' ') : head;
}

// A locator of page numbers only (23, 23-25, 3, 7) or anything else (cap. 3).
function isPageLocator(locator: string): boolean {
  return /^[\d\s,\-–]+$/.test(locator);
}

export function bareLocator(locator: string): string {
  const trimmed = locator.trim();
  return isPageLocator(trimmed) ? range(trimmed) : trimmed;
}

export function prefixedLocator(locator: string): string {
  const trimmed = locator.trim();
  if (!trimmed || !isPageLocator(trimmed)) return trimmed;
  return `${L(/[-–,]/.test(trimmed) ? 'pages' : 'page')} ${range(trimmed)}`;
}

// The CSL-JSON reader: a list of items, or an object holding one under "items".
import type { Person, Source, SourceType } from '../document/project';
import { emptySource } from '../export/sources';
import { bareDoi } from './identifiers';
import { markupToText } from './markupText';
import { cleanText } from './sourceFields';

export const CSL_TYPES: Record<string, SourceType> = {
  book: 'book',
  'article-journal': 'article',
  'article-magazine': 'article',
  'article-newspaper': 'article',
  'paper-conference': 'article',
  chapter: 'chapter',
  thesis: 'thesis',
  webpage: 'web',
  'post-weblog': 'web',
  report: 'report',
};

type Item = Record<string, unknown>;

const isObject = (value: unknown): value is Item => typeof value === 'object' && value !== null && !Array.isArray(value);

/** Numbers are text too. */
function field(value: unknown): string {
  return cleanText(typeof value === 'number' ? String(value) : value);
}

function persons(value: unknown): Person[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isObject).map((person) =>
    'family' in person ? { family: field(person.family), given: field(person.given) } : { family: field(person.literal), given: '' },
  );
}

/** "2019-03-05" from date parts [2019, 3, 5], read as far as they are whole numbers; else the raw text. */
function cslDate(value: unknown): string {
  if (!isObject(value)) return '';
  const first: unknown = Array.isArray(value['date-parts']) ? value['date-parts'][0] : undefined;
  const parts: string[] = [];
  for (const part of Array.isArray(first) ? first : []) {
    const number = typeof part === 'number' ? part : typeof part === 'string' && /^\s*\d+\s*$/.test(part) ? Number(part) : NaN;
    if (!Number.isInteger(number) || number < 0) break;
    parts.push(parts.length === 0 ? String(number) : String(number).padStart(2, '0'));
  }
  return parts.length ? parts.join('-') : field(value.raw);
}

function toSource(item: Item): Source | null {
  const title = markupToText(typeof item.title === 'number' ? String(item.title) : item.title);
  if (!title) return null;
  const type = CSL_TYPES[field(item.type)] ?? 'other';
  return {
    ...emptySource(),
    type,
    authors: persons(item.author),
    editors: persons(item.editor),
    title,
    container: markupToText(item['container-title']),
    publisher: field(item.publisher),
    place: field(item['publisher-place']),
    year: cslDate(item.issued).slice(0, 4),
    volume: field(item.volume),
    issue: field(item.issue),
    pages: field(item.page),
    edition: field(item.edition),
    doi: bareDoi(field(item.DOI)),
    isbn: field(item.ISBN),
    url: field(item.URL),
    accessed: cslDate(item.accessed),
    institution: type === 'thesis' ? field(item.publisher) : '',
    note: field(item.note),
  };
}

/** Throws for text that is not JSON; items that are not objects or have no title are skipped. */
export function parseCslJson(text: string): Source[] {
  const data: unknown = JSON.parse(text);
  const items: unknown = Array.isArray(data) ? data : isObject(data) ? data.items : [];
  if (!Array.isArray(items)) return [];
  return items.filter(isObject).map(toSource).filter((source): source is Source => source !== null);
}

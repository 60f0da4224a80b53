// The BibTeX reader: entries, @string macros with # joins, LaTeX turned into text, names split
// where BibTeX splits them. It never fails as a whole: what it cannot read yields no entry, and an
// entry left open ends where the next entry's line begins, so one missing brace loses no other.
import type { Person, Source, SourceType } from '../document/project';
import { emptySource } from '../export/sources';
import { bareDoi } from './identifiers';
import { latexToUnicode } from './latex';
import { firstYear } from './sourceFields';
import { i18nMark } from '../i18n';

export const BIBTEX_TYPES: Record<string, SourceType> = {
  article: 'article',
  book: 'book',
  booklet: 'book',
  inbook: 'chapter',
  incollection: 'chapter',
  inproceedings: 'article',
  conference: 'article',
  phdthesis: 'thesis',
  mastersthesis: 'thesis',
  thesis: 'thesis',
  techreport: 'report',
  report: 'report',
  manual: 'report',
  online: 'web',
  electronic: 'web',
  www: 'web',
  misc: 'other',
};

const ENTRY_START = /@([A-Za-z]+)\s*\{/g;
const FIELD_NAME = /([A-Za-z0-9_-]+)\s*=\s*/y;

/** The raw fields of one entry (names lower-cased, values with their LaTeX). */
type RawFields = Map<string, string>;

/** Index of the brace closing the group opened just before `from`, or -1. */
function groupEnd(text: string, from: number, end: number): number {
  let depth = 1;
  for (let i = from; i < end; i++) {
    if (text[i] === '{') depth++;
    else if (text[i] === '}' && --depth === 0) return i;
  }
  return -1;
}

/** A double-quoted value ends only at a quote outside braces. */
function quoteEnd(text: string, from: number, end: number): number {
  let depth = 0;
  for (let i = from; i < end; i++) {
    const c = text[i];
    if (c === '{') depth++;
    else if (c === '}') depth = Math.max(0, depth - 1);
    else if (c === '"' && depth === 0) return i;
  }
  return -1;
}

interface ValueRead {
  value: string;
  next: number;
  /** An unterminated group or quote ran to the end of the entry: no further fields. */
  last: boolean;
}

// Far beyond any real bibliography (a large one is a few megabytes); a chain of @string
// macros that doubles at each step would otherwise grow until the page runs out of memory.
const LARGEST_EXPANDED = 50 * 1024 * 1024;
export const TOO_LARGE_EXPANDED = i18nMark('la bibliografia supera i 50 MB di testo una volta espansa');

/** The text every value of one file has expanded to so far, checked against the bound. */
class ExpansionBudget {
  private used = 0;
  spend(length: number): void {
    this.used += length;
    if (this.used > LARGEST_EXPANDED) throw new Error(TOO_LARGE_EXPANDED);
  }
}

/** One value: braced, quoted or bare parts joined by #; macros expanded. */
function readValue(text: string, at: number, end: number, macros: Map<string, string>, budget: ExpansionBudget): ValueRead {
  let value = '';
  let i = at;
  for (;;) {
    const c = text[i];
    if (c === '{' || c === '"') {
      const close = c === '{' ? groupEnd(text, i + 1, end) : quoteEnd(text, i + 1, end);
      if (close < 0) return { value: value + text.slice(i + 1, end), next: end, last: true };
      value += text.slice(i + 1, close);
      i = close + 1;
    } else {
      // Bare text runs to a comma, a line break, the entry's end or a # join.
      const bare = /^[^,#}\r\n]*/.exec(text.slice(i, end))![0];
      const word = bare.trim();
      const expanded = /^\d+$/.test(word) ? word : (macros.get(word.toLowerCase()) ?? word);
      budget.spend(expanded.length);
      value += expanded;
      i += bare.length;
    }
    while (i < end && /\s/.test(text[i])) i++;
    if (text[i] !== '#') return { value, next: i, last: false };
    i++;
    while (i < end && /\s/.test(text[i])) i++;
  }
}

/** The fields between `start` and `end`; `skipKey` skips the cite key up to the first comma. */
function readFields(
  text: string,
  start: number,
  end: number,
  macros: Map<string, string>,
  budget: ExpansionBudget,
  skipKey: boolean,
): RawFields {
  const fields: RawFields = new Map();
  let at = start;
  if (skipKey) {
    const comma = text.indexOf(',', start);
    if (comma < 0 || comma >= end) return fields;
    at = comma + 1;
  }
  while (at < end) {
    const name = nextFieldName(text, at, end);
    if (!name) break;
    const read = readValue(text, name.valueAt, end, macros, budget);
    fields.set(name.name, read.value);
    if (read.last) break;
    at = read.next;
  }
  return fields;
}

function nextFieldName(text: string, from: number, end: number): { name: string; valueAt: number } | null {
  for (let i = from; i < end; i++) {
    if (!/[A-Za-z0-9_-]/.test(text[i]) || (i > from && /[A-Za-z0-9_-]/.test(text[i - 1]))) continue;
    FIELD_NAME.lastIndex = i;
    const match = FIELD_NAME.exec(text);
    if (match && FIELD_NAME.lastIndex <= end) return { name: match[1].toLowerCase(), valueAt: FIELD_NAME.lastIndex };
  }
  return null;
}

/** Splits at a separator that stands outside braces. */
function splitOutsideBraces(text: string, separator: RegExp): string[] {
  const parts: string[] = [];
  let depth = 0;
  let from = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '{') depth++;
    else if (c === '}') depth = Math.max(0, depth - 1);
    else if (depth === 0) {
      separator.lastIndex = i;
      const match = separator.exec(text);
      if (match) {
        parts.push(text.slice(from, i));
        from = i + match[0].length;
        i = from - 1;
      }
    }
  }
  parts.push(text.slice(from));
  return parts.map((part) => part.trim()).filter(Boolean);
}

const AND = /\s+and\s+/iy;
const COMMA = /,/y;
const SPACE = /\s+/y;

/** "Family, Given", "Family, Jr, Given" or "Given Family"; a name wholly in braces is one family name. */
function bibtexPerson(raw: string): Person | null {
  if (/^\{.*\}$/s.test(raw) && groupEnd(raw, 1, raw.length) === raw.length - 1) {
    const family = latexToUnicode(raw);
    return family ? { family, given: '' } : null;
  }
  const commaParts = splitOutsideBraces(raw, COMMA);
  let family: string;
  let given: string;
  if (commaParts.length > 1) {
    family = commaParts[0];
    given = commaParts.at(-1)!;
  } else {
    const words = splitOutsideBraces(raw, SPACE);
    family = words.at(-1) ?? '';
    given = words.slice(0, -1).join(' ');
  }
  const person = { family: latexToUnicode(family), given: latexToUnicode(given) };
  return person.family ? person : null;
}

export function bibtexPersons(value: string): Person[] {
  // A tie is a space between the parts of a name, unless it is the tilde accent.
  return splitOutsideBraces(value.replace(/(?<!\\)~/g, ' ').replace(/\s+/g, ' '), AND)
    .filter((part) => part.toLowerCase() !== 'others')
    .map(bibtexPerson)
    .filter((person): person is Person => person !== null);
}

function toSource(entryType: string, fields: RawFields): Source | null {
  const text = (...names: string[]) => {
    for (const name of names) {
      const value = fields.get(name);
      if (value !== undefined && value.trim() !== '') return latexToUnicode(value);
    }
    return '';
  };
  const address = (name: string) => latexToUnicode(fields.get(name) ?? '', 'address');
  const title = [text('title'), text('subtitle')].filter(Boolean).join(': ');
  if (!text('title')) return null;
  const url = address('url');
  let type = BIBTEX_TYPES[entryType] ?? 'other';
  if (type === 'other' && url) type = 'web';
  return {
    ...emptySource(),
    type,
    authors: bibtexPersons(fields.get('author') ?? ''),
    editors: bibtexPersons(fields.get('editor') ?? ''),
    title,
    container: text('journal', 'journaltitle', 'booktitle'),
    publisher: text('publisher'),
    place: text('address', 'location'),
    year: firstYear(text('year')) || firstYear(text('date')),
    volume: text('volume'),
    issue: text('number', 'issue'),
    pages: text('pages'),
    edition: text('edition'),
    doi: bareDoi(address('doi')),
    isbn: text('isbn'),
    url,
    accessed: text('urldate'),
    institution: text('school', 'institution'),
    note: text('note'),
  };
}

interface EntrySpan {
  /** Where the entry's body ends (its closing brace, or where it was cut). */
  end: number;
  /** Where the search for the next entry resumes. */
  next: number;
  /** The closing brace is missing before the next entry's line, or before the end of the text. */
  open: boolean;
}

/** Where the first line between `from` and `to` that starts (after blanks) with "@" ends its predecessor, or -1. */
function entryLineWithin(text: string, from: number, to: number): number {
  for (let i = text.indexOf('\n', from); i >= 0 && i < to; i = text.indexOf('\n', i + 1)) {
    let j = i + 1;
    while (text[j] === ' ' || text[j] === '\t') j++;
    if (text[j] === '@' && j < to) return i;
  }
  return -1;
}

/** Where an entry ends: at its matching brace, unless a line that starts an entry comes first. */
function entrySpan(text: string, bodyStart: number, cutAtEntryLine: boolean): EntrySpan {
  const close = groupEnd(text, bodyStart, text.length);
  const line = cutAtEntryLine ? entryLineWithin(text, bodyStart, close < 0 ? text.length : close) : -1;
  if (line >= 0) return { end: line, next: line, open: true };
  return close < 0 ? { end: text.length, next: text.length, open: true } : { end: close, next: close + 1, open: false };
}

/** What an entry is called in a report: its type and cite key as written. */
function entryName(text: string, match: RegExpExecArray, end: number): string {
  const key = /^[^,\r\n]*/.exec(text.slice(match.index + match[0].length, end))![0].trim();
  return `@${match[1]}{${key}`;
}

/**
 * The sources of a BibTeX text. `onOpenEntry` hears of each entry whose closing brace is missing:
 * it was read up to the next entry's line (or the end of the text). Throws when its macros expand
 * past the bound.
 */
export function parseBibtex(text: string, onOpenEntry: (name: string) => void = () => undefined): Source[] {
  const sources: Source[] = [];
  const macros = new Map<string, string>();
  const budget = new ExpansionBudget();
  ENTRY_START.lastIndex = 0;
  for (let match = ENTRY_START.exec(text); match; match = ENTRY_START.exec(text)) {
    const entryType = match[1].toLowerCase();
    const bodyStart = ENTRY_START.lastIndex;
    // A comment may hold whole entries, each on a line of its own.
    const ignored = entryType === 'comment' || entryType === 'preamble';
    const { end, next, open } = entrySpan(text, bodyStart, !ignored);
    ENTRY_START.lastIndex = next;
    if (ignored) continue;
    if (open) onOpenEntry(entryName(text, match, end));
    if (entryType === 'string') {
      for (const [name, value] of readFields(text, bodyStart, end, macros, budget, false)) macros.set(name, value);
      continue;
    }
    const source = toSource(entryType, readFields(text, bodyStart, end, macros, budget, true));
    if (source) sources.push(source);
  }
  return sources;
}

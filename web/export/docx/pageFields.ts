// Page references and page counts: what an instruction asks for, and the text a page estimate
// gives it. Whatever cannot be settled gets no result, so the field keeps its old one.
import { instructionTokens } from '../../pagination/model/fields';
import { isDigitPicture, withCapitals, writeDigitPicture, writeFieldFormat, type Capitals } from '../../pagination/numberFormats';
import type { PageEstimate } from '../../pagination/estimator';
import type { WalkContext } from './fieldWalk';

export type { PageEstimate };

export type PageField =
  | (FieldFormatting & { type: 'pageReference'; bookmark: string; relative: boolean })
  | (FieldFormatting & { type: 'pageCount'; scope: 'document' | 'section' });

interface FieldFormatting {
  numberFormat?: string;
  picture?: string;
  capitals?: Capitals;
  /** false when the switches contradict each other or ask for what is not written */
  written: boolean;
}

const RESULT_FORMATS = new Set(['arabic', 'roman', 'alphabetic', 'ordinal', 'arabicdash']);
const CAPITALS = new Set(['upper', 'lower', 'firstcap', 'caps']);
const IGNORED_FORMATS = new Set(['', 'mergeformat', 'charformat', 'mergeformatinet']);

/** A number in a field's `\*` format; the first letter's case sets the letters' case. */
export function formatPageNumber(format: string, n: number): string | undefined {
  // Past the whole numbers a double holds exactly, the decimal text would be an exponent.
  if (!Number.isSafeInteger(n) || !RESULT_FORMATS.has(format.toLowerCase())) return undefined;
  return writeFieldFormat(format, n);
}

const PAGE_FIELD = /^\s*(PAGEREF|NUMPAGES|SECTIONPAGES)(?![\p{L}\p{N}_])/iu;
const BOOKMARK = /^\s*(?:"([^\s"\\]+)"|([^\s"\\]+))/;

/** The page field an instruction holds; undefined for any other field. */
export function parsePageField(instruction: string): PageField | undefined {
  const head = PAGE_FIELD.exec(instruction);
  if (!head) return undefined;
  let rest = instruction.slice(head[0].length);
  const kind = head[1].toUpperCase();
  let field: PageField;
  if (kind === 'PAGEREF') {
    const bookmark = BOOKMARK.exec(rest);
    if (!bookmark) return undefined;
    rest = rest.slice(bookmark[0].length);
    field = { type: 'pageReference', bookmark: bookmark[1] ?? bookmark[2], relative: false, written: true };
  } else {
    field = { type: 'pageCount', scope: kind === 'NUMPAGES' ? 'document' : 'section', written: true };
  }
  const words = instructionTokens(rest);
  let capitalsGiven = 0;
  for (let i = 0; i < words.length; i++) {
    const word = words[i];
    const name = word.slice(0, 2).toLowerCase();
    const argument = () => (word.length > 2 ? word.slice(2) : (words[++i] ?? '')).replace(/^"|"$/g, '');
    if (name === '\\p' && word.length === 2 && field.type === 'pageReference') field.relative = true;
    else if (name === '\\#') {
      const picture = argument();
      if (field.picture !== undefined || !isDigitPicture(picture)) field.written = false;
      field.picture ??= picture;
    } else if (name === '\\*') {
      const value = argument();
      const lower = value.toLowerCase();
      if (CAPITALS.has(lower)) {
        capitalsGiven++;
        field.capitals ??= lower as Capitals;
      } else if (!IGNORED_FORMATS.has(lower)) {
        if (field.numberFormat !== undefined || !RESULT_FORMATS.has(lower)) field.written = false;
        field.numberFormat ??= value;
      }
    }
  }
  if (capitalsGiven > 1 || field.capitals === 'caps' || (field.numberFormat !== undefined && field.picture !== undefined)) {
    field.written = false;
  }
  return field;
}

export interface ResultSources {
  estimate: PageEstimate;
  /** the page count of the section being walked, when the layout gave one */
  sectionPageCount: number | undefined;
  /** the next relative text for a bookmark, taken in document order */
  nextRelativeText(bookmark: string): string | undefined;
}

const SEQUENCE_PREFIXED_CONTENTS = /^\s*TOC\b[\s\S]*\\s/i;

function formatted(field: PageField, n: number | undefined): string | undefined {
  if (n === undefined || !Number.isFinite(n)) return undefined;
  return field.picture !== undefined ? writeDigitPicture(field.picture, n) : formatPageNumber(field.numberFormat ?? 'arabic', n);
}

function uncapitalisedResult(field: PageField, context: WalkContext, sources: ResultSources): string | undefined {
  if (!field.written) return undefined;
  const { estimate } = sources;
  if (field.type === 'pageCount') {
    return formatted(field, field.scope === 'document' ? estimate.pageCount : sources.sectionPageCount);
  }
  if (context.enclosing.some((instruction) => SEQUENCE_PREFIXED_CONTENTS.test(instruction))) return undefined;
  if (field.numberFormat !== undefined || field.picture !== undefined) {
    return formatted(field, estimate.bookmarkPageNumbers?.get(field.bookmark));
  }
  if (field.relative) {
    return context.within === 'counted' && !context.inTextBox ? sources.nextRelativeText(field.bookmark) : undefined;
  }
  return estimate.bookmarks.get(field.bookmark);
}

/** The text a page field shows; undefined leaves its old result in place. */
export function fieldResult(field: PageField, context: WalkContext, sources: ResultSources): string | undefined {
  const text = uncapitalisedResult(field, context, sources);
  // A result nobody could read (a gap, or a value of the wrong kind) is no result.
  if (typeof text !== 'string' || text === '') return undefined;
  return withCapitals(text, field.capitals);
}

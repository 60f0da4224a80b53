// Field instructions the layout gives its own result: page references, page counts, page and
// section numbers. Any other field shows the result it was saved with.
import type { Capitals } from '../numberFormats';

export type FieldType = 'PAGEREF' | 'NUMPAGES' | 'SECTIONPAGES' | 'PAGE' | 'SECTION' | 'DATE' | 'TIME';

export interface FieldInstruction {
  type: FieldType;
  bookmark?: string;
  relative?: boolean;
  /** the `\*` number format */
  format?: string;
  /** the `\#` picture */
  picture?: string;
  capitals?: Capitals;
}

const TYPES = new Set<FieldType>(['PAGEREF', 'NUMPAGES', 'SECTIONPAGES', 'PAGE', 'SECTION', 'DATE', 'TIME']);
const CAPITALS = new Set(['upper', 'lower', 'firstcap', 'caps']);
const IGNORED_FORMATS = new Set(['', 'mergeformat', 'charformat', 'mergeformatinet']);

/** An instruction's words: each double-quoted string (without its quotes) or run of non-blanks. */
export const instructionTokens = (text: string) => Array.from(text.matchAll(/"([^"]*)"|(\S+)/g), (m) => m[1] ?? m[2]);

/** The field the instruction names, when it is one the layout writes; undefined for any other. */
export function readFieldInstruction(instruction: string): FieldInstruction | undefined {
  const words = instructionTokens(instruction.trim());
  const type = words.shift()?.toUpperCase() as FieldType;
  if (!TYPES.has(type)) return undefined;
  const field: FieldInstruction = { type };
  if (type === 'PAGEREF') {
    const bookmark = words.shift();
    if (!bookmark || bookmark.startsWith('\\')) return undefined;
    field.bookmark = bookmark;
  }
  for (let i = 0; i < words.length; i++) {
    const word = words[i];
    const name = word.slice(0, 2).toLowerCase();
    const argument = () => (word.length > 2 ? word.slice(2) : (words[++i] ?? '')).replace(/^"|"$/g, '');
    if (name === '\\p' && word.length === 2) field.relative = true;
    else if (name === '\\#') field.picture ??= argument();
    else if (name === '\\*') {
      const value = argument();
      const lower = value.toLowerCase();
      if (CAPITALS.has(lower)) field.capitals ??= lower as Capitals;
      else if (!IGNORED_FORMATS.has(lower)) field.format ??= value;
    }
  }
  return field;
}

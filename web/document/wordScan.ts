// The word count as one walk over the text's characters: a word starts at a letter or a digit and
// goes on through letters, digits, combining marks, apostrophes and hyphens; every Han, Hiragana or
// Katakana character is a word by itself and a break. The walk also hands each letter run (letters
// joined by apostrophes and hyphens) to a caller that wants them, with a hash of its characters, so
// a tally of the runs costs no second pass and no string made per word.

const LETTER = 1;
const NUMBER = 2;
const MARK = 4;
/** Apostrophes and the hyphen: inside a word, never its start. */
const JOINER = 8;
/** Han, Hiragana and Katakana: each character is a word by itself. */
const IDEOGRAPH = 16;
const KNOWN = 128;
const WORD_START = LETTER | NUMBER;
const WORD_PART = LETTER | NUMBER | MARK | JOINER;
const RUN_PART = LETTER | JOINER;

const IS_LETTER = /^\p{L}$/u;
const IS_NUMBER = /^\p{N}$/u;
const IS_MARK = /^\p{M}$/u;
const IS_IDEOGRAPH = /^[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]$/u;

function classify(char: string): number {
  let kind = KNOWN;
  if (IS_LETTER.test(char)) kind |= LETTER;
  if (IS_NUMBER.test(char)) kind |= NUMBER;
  if (IS_MARK.test(char)) kind |= MARK;
  if (char === "'" || char === '’' || char === '-') kind |= JOINER;
  if (IS_IDEOGRAPH.test(char)) kind |= IDEOGRAPH;
  return kind;
}

// A character's kind is worked out by the regular expressions once, then looked up.
const unitKinds = new Uint8Array(0x10000);
const astralKinds = new Map<number, number>();

function unitKind(code: number): number {
  return unitKinds[code] || (unitKinds[code] = classify(String.fromCharCode(code)));
}

function astralKind(codePoint: number): number {
  let kind = astralKinds.get(codePoint);
  if (kind === undefined) astralKinds.set(codePoint, (kind = classify(String.fromCodePoint(codePoint))));
  return kind;
}

const kindOf = (codePoint: number): number => (codePoint <= 0xffff ? unitKinds[codePoint] || unitKind(codePoint) : astralKind(codePoint));

const mix = (hash: number, codePoint: number): number => Math.imul(hash ^ codePoint, 0x01000193);
const HASH_SEED = 0x811c9dc5 | 0;

/**
 * Receives a letter run as `text.slice(start, end)` would give it, and a hash of its code points.
 * The caller's state comes as `context` rather than in a closure: one visitor function then serves
 * every text, and the walk keeps the speed of a walk written inside the caller.
 */
export type LetterRunVisitor<Context> = (context: Context, text: string, start: number, end: number, hash: number) => void;

/** The words of the text; with a visitor, each of its letter runs in order goes to it too. */
export function scanWords(text: string): number;
export function scanWords<Context>(text: string, onRun: LetterRunVisitor<Context>, context: Context): number;
export function scanWords<Context>(text: string, onRun?: LetterRunVisitor<Context>, context?: Context): number {
  let words = 0;
  let inWord = false;
  let i = 0;
  while (i < text.length) {
    let code = text.codePointAt(i)!;
    let kind = kindOf(code);
    if (kind & LETTER) {
      // A letter run, read in one go: its letters and joiners continue a word, its ideographs are words alone.
      const start = i;
      let hash = HASH_SEED;
      do {
        if (kind & IDEOGRAPH) {
          words++;
          inWord = false;
        } else if (!inWord && kind & LETTER) {
          words++;
          inWord = true;
        }
        hash = mix(hash, code);
        i += code > 0xffff ? 2 : 1;
        if (i >= text.length) break;
        code = text.codePointAt(i)!;
        kind = kindOf(code);
      } while (kind & RUN_PART);
      if (onRun) onRun(context as Context, text, start, i, hash);
      continue;
    }
    if (kind & IDEOGRAPH) {
      words++;
      inWord = false;
    } else if (inWord) {
      inWord = (kind & WORD_PART) !== 0;
    } else if (kind & WORD_START) {
      words++;
      inWord = true;
    }
    i += code > 0xffff ? 2 : 1;
  }
  return words;
}

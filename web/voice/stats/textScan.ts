// One pass over a chapter's plain text for the statistics summary: its words counted as
// `countWords` counts them, and its letter runs (letters joined by apostrophes and hyphens)
// tallied for the most-used words and the letter count, without a string made per word.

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

/** Distinct letter runs in order of first appearance with how often each occurs, keyed by a hash of their characters. */
export interface RunTally {
  runs: string[];
  counts: number[];
  hashes: number[];
  /** Open addressing: 1 + the index of a run, 0 for a free slot; the length is a power of two. */
  slots: Int32Array;
}

export function newRunTally(): RunTally {
  return { runs: [], counts: [], hashes: [], slots: new Int32Array(1024) };
}

const mix = (hash: number, code: number): number => Math.imul(hash ^ code, 0x01000193);
const HASH_SEED = 0x811c9dc5 | 0;

const sameRun = (run: string, text: string, start: number, end: number): boolean => run.length === end - start && text.startsWith(run, start);

function placeRun(slots: Int32Array, hash: number, index: number): void {
  const mask = slots.length - 1;
  let slot = hash & mask;
  while (slots[slot] !== 0) slot = (slot + 1) & mask;
  slots[slot] = index + 1;
}

function addRun(tally: RunTally, text: string, start: number, end: number, hash: number): void {
  const mask = tally.slots.length - 1;
  for (let slot = hash & mask; ; slot = (slot + 1) & mask) {
    const entry = tally.slots[slot];
    if (entry === 0) break;
    const index = entry - 1;
    if (tally.hashes[index] === hash && sameRun(tally.runs[index], text, start, end)) {
      tally.counts[index]++;
      return;
    }
  }
  const index = tally.runs.length;
  tally.runs.push(text.slice(start, end));
  tally.counts.push(1);
  tally.hashes.push(hash);
  if (2 * (index + 1) > tally.slots.length) {
    tally.slots = new Int32Array(tally.slots.length * 2);
    tally.hashes.forEach((h, i) => placeRun(tally.slots, h, i));
  } else {
    placeRun(tally.slots, hash, index);
  }
}

const kindOf = (codePoint: number): number => (codePoint <= 0xffff ? unitKinds[codePoint] || unitKind(codePoint) : astralKind(codePoint));

/** The words of the text as `countWords` counts them; its letter runs, as written, are added to the tally. */
export function scanText(text: string, tally: RunTally): number {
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
      addRun(tally, text, start, i, hash);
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

// A transcript lower-cased once in its language and cut once into its runs of letters: the term
// counts and the repetitions read the same runs instead of each scanning the text again.

const SPACES_AND_COMMAS = /^[\s,]+$/;

export interface SpokenWords {
  /** The transcript lower-cased in its language. */
  lower: string;
  /** Its runs of letters in order, and where each starts in `lower`. */
  runs: string[];
  starts: number[];
  /** The runs that occur at least once. */
  present: Set<string>;
}

// Whether each code point of the Basic Multilingual Plane is a letter (\p{L}), asked once per code
// point met (1 letter, 2 not, 0 not yet asked): a walk over the characters then finds the runs at
// a small part of the cost of matching a pattern of letters.
const LETTER = /\p{L}/u;
const bmpLetters = new Uint8Array(0x10000);

function isLetter(code: number): boolean {
  if (code > 0xffff) return LETTER.test(String.fromCodePoint(code));
  let known = bmpLetters[code];
  if (known === 0) known = bmpLetters[code] = LETTER.test(String.fromCharCode(code)) ? 1 : 2;
  return known === 1;
}

/** The runs of letters of a text, in order, and where each starts. */
function findRuns(text: string): { runs: string[]; starts: number[] } {
  const runs: string[] = [];
  const starts: number[] = [];
  let start = -1;
  for (let i = 0; i < text.length; ) {
    const code = text.codePointAt(i)!;
    if (isLetter(code)) {
      if (start < 0) start = i;
    } else if (start >= 0) {
      runs.push(text.slice(start, i));
      starts.push(start);
      start = -1;
    }
    i += code > 0xffff ? 2 : 1;
  }
  if (start >= 0) {
    runs.push(text.slice(start));
    starts.push(start);
  }
  return { runs, starts };
}

export function spokenWords(transcript: string, language: string): SpokenWords {
  const lower = transcript.toLocaleLowerCase(language || undefined);
  const { runs, starts } = findRuns(lower);
  return { lower, runs, starts, present: new Set(runs) };
}

/** The runs of letters of a text, in order. */
export const letterRuns = (text: string): string[] => findRuns(text).runs;

/** Places where a word of two or more letters comes twice in a row, apart from spaces and commas. */
export function countRepetitions({ lower, runs, starts }: SpokenWords): number {
  let n = 0;
  for (let i = 1; i < runs.length; i++) {
    const [before, word] = [runs[i - 1], runs[i]];
    if (word === before && [...word].length >= 2 && SPACES_AND_COMMAS.test(lower.slice(starts[i - 1] + before.length, starts[i]))) n++;
  }
  return n;
}

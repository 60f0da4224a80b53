// A transcript lower-cased once in its language and cut once into its runs of letters: the term
// counts and the repetitions read the same runs instead of each scanning the text again.

// Runs of \p{L}: the lower-case Latin letters are listed first because matching them against
// the plain ranges is about twice as fast as against the whole Unicode table of letters.
const LETTER_RUN = /(?:[a-zß-öø-ÿ]|\p{L})+/gu;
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

export function spokenWords(transcript: string, language: string): SpokenWords {
  const lower = transcript.toLocaleLowerCase(language || undefined);
  const runs: string[] = [];
  const starts: number[] = [];
  LETTER_RUN.lastIndex = 0;
  for (let match = LETTER_RUN.exec(lower); match !== null; match = LETTER_RUN.exec(lower)) {
    runs.push(match[0]);
    starts.push(match.index);
  }
  return { lower, runs, starts, present: new Set(runs) };
}

/** The runs of letters of a text, in order. */
export const letterRuns = (text: string): string[] => text.match(LETTER_RUN) ?? [];

/** Places where a word of two or more letters comes twice in a row, apart from spaces and commas. */
export function countRepetitions({ lower, runs, starts }: SpokenWords): number {
  let n = 0;
  for (let i = 1; i < runs.length; i++) {
    const [before, word] = [runs[i - 1], runs[i]];
    if (word === before && [...word].length >= 2 && SPACES_AND_COMMAS.test(lower.slice(starts[i - 1] + before.length, starts[i]))) n++;
  }
  return n;
}

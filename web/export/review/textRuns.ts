// A line of mixed text as the pieces a PDF draws from left to right: each piece in the first
// font that has its characters, right-to-left pieces in visual order. The line itself runs left
// to right; right-to-left words in it read right to left, with their numbers left to right.
// The shaper reverses the glyphs inside a right-to-left piece; this module orders the pieces.

export interface Run<F> {
  text: string;
  face: F;
}

type Direction = 'L' | 'R' | 'N' | 'D';

// Hebrew, Arabic, Syriac, Thaana, NKo and their presentation forms, and the historic
// right-to-left blocks of the supplementary planes.
const RIGHT_TO_LEFT = /[\u0590-\u065f\u066a-\u06ef\u06fa-\u08ff\ufb1d-\ufdff\ufe70-\ufefc\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;
const DIGIT = /[0-9\u0660-\u0669\u06f0-\u06f9]/;
const NEUTRAL = /[\p{P}\p{S}\p{Z}\s]/u;
const MARK = /\p{M}/u;

function directionOf(char: string): Direction {
  if (RIGHT_TO_LEFT.test(char)) return 'R';
  if (DIGIT.test(char)) return 'D';
  return NEUTRAL.test(char) ? 'N' : 'L';
}

/**
 * The direction of every character. A number after right-to-left text belongs to it; a
 * neutral takes the direction of the strong text on both sides when they agree, else the
 * line's (left to right). A combining mark goes with its base.
 */
function resolvedDirections(chars: readonly string[]): Array<'L' | 'R'> {
  const raw = chars.map(directionOf);
  let lastStrong: 'L' | 'R' = 'L';
  const strong: Array<'L' | 'R' | null> = raw.map((direction, i) => {
    if (MARK.test(chars[i]) && i > 0) return null;
    if (direction === 'L' || direction === 'R') return (lastStrong = direction);
    if (direction === 'D') return lastStrong === 'R' ? 'R' : 'L';
    return null;
  });
  const next: Array<'L' | 'R'> = new Array(chars.length);
  let following: 'L' | 'R' = 'L';
  for (let i = chars.length - 1; i >= 0; i--) {
    next[i] = following;
    if (strong[i] !== null) following = strong[i]!;
  }
  const resolved: Array<'L' | 'R'> = [];
  let previous: 'L' | 'R' = 'L';
  chars.forEach((_, i) => {
    const own = strong[i] ?? (MARK.test(chars[i]) && i > 0 ? resolved[i - 1] : previous === 'R' && next[i] === 'R' ? 'R' : 'L');
    resolved.push(own);
    if (strong[i] !== null) previous = strong[i]!;
  });
  return resolved;
}

/** Consecutive characters grouped while `key` gives the same answer. */
function groups<K>(chars: readonly string[], key: (char: string, index: number) => K): Array<{ key: K; text: string }> {
  const out: Array<{ key: K; text: string }> = [];
  chars.forEach((char, i) => {
    const k = key(char, i);
    const last = out[out.length - 1];
    if (last && last.key === k) last.text += char;
    else out.push({ key: k, text: char });
  });
  return out;
}

/** Runs of one font each, a combining mark staying in its base's font. */
export function fontRuns<F>(text: string, faces: readonly F[], covers: (face: F, codePoint: number) => boolean): Run<F>[] {
  const chars = [...text];
  const chosen: F[] = [];
  chars.forEach((char, i) => {
    if (i > 0 && MARK.test(char)) chosen.push(chosen[i - 1]);
    else chosen.push(faces.find((face) => covers(face, char.codePointAt(0)!)) ?? faces[0]);
  });
  return groups(chars, (_, i) => chosen[i]).map((group) => ({ text: group.text, face: group.key }));
}

/** The pieces of a line in drawing order, left to right. */
export function visualRuns<F>(line: string, faces: readonly F[], covers: (face: F, codePoint: number) => boolean): Run<F>[] {
  const chars = [...line];
  const directions = resolvedDirections(chars);
  const runs: Run<F>[] = [];
  for (const level of groups(chars, (_, i) => directions[i])) {
    if (level.key === 'L') {
      runs.push(...fontRuns(level.text, faces, covers));
      continue;
    }
    // Inside right-to-left text numbers keep their order; everything else is reversed by piece.
    const pieces = groups([...level.text], (char) => DIGIT.test(char)).reverse();
    for (const piece of pieces) {
      const inFonts = fontRuns(piece.text, faces, covers);
      runs.push(...(piece.key ? inFonts : inFonts.reverse()));
    }
  }
  return runs;
}

/**
 * Greedy wrapping at spaces to `width`; a word wider than a line stands on a line of its own.
 * Runs of white space count as one space.
 */
export function wrapText(text: string, width: number, measure: (line: string) => number): string[] {
  const words = text.split(/\s+/).filter(Boolean);
  const lines: string[] = [];
  let line = '';
  for (const word of words) {
    const candidate = line ? `${line} ${word}` : word;
    if (line && measure(candidate) > width) {
      lines.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line) lines.push(line);
  return lines;
}

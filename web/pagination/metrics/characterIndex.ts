// The code points the tables list widths for, and the character classes the measuring rules use.

const INDEX_RANGES: [number, number][] = [[0x20, 0x7e], [0xa0, 0x2ff], [0x370, 0x4ff], [0x1e00, 0x1eff], [0x2000, 0x22ff]];
const SECOND_RANGES: [number, number][] = [[0x590, 0x5ff], [0x660, 0x669], [0x6f0, 0x6f9], [0x964, 0x96f], [0xe00, 0xe7f], [0x2500, 0x27bf]];

function positionIn(ranges: [number, number][], codePoint: number): number {
  let offset = 0;
  for (const [first, last] of ranges) {
    if (codePoint < first) return -1;
    if (codePoint <= last) return offset + codePoint - first;
    offset += last - first + 1;
  }
  return -1;
}

function codePointsOf(ranges: [number, number][]): number[] {
  return ranges.flatMap(([first, last]) => Array.from({ length: last - first + 1 }, (_, i) => first + i));
}

export const CHARACTER_INDEX: readonly number[] = codePointsOf(INDEX_RANGES);
export const SECOND_INDEX_LENGTH = codePointsOf(SECOND_RANGES).length;

/** The position of a code point in the width strings, or -1. */
export const indexPosition = (codePoint: number) => positionIn(INDEX_RANGES, codePoint);
/** The position of a code point in the second-range strings, or -1. */
export const secondPosition = (codePoint: number) => positionIn(SECOND_RANGES, codePoint);

const CP1252_FURTHER = [0x152, 0x153, 0x160, 0x161, 0x178, 0x17d, 0x17e, 0x192, 0x2c6, 0x2dc, 0x2013, 0x2014, 0x2018, 0x2019,
  0x201a, 0x201c, 0x201d, 0x201e, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203a, 0x20ac, 0x2122];

/** The 217 printable characters of Windows code page 1252, in code-point order. */
export const CP1252_CHARACTERS: string = String.fromCodePoint(
  ...codePointsOf([[0x20, 0x7e], [0xa0, 0xff]]).filter((c) => c !== 0xad).concat(CP1252_FURTHER).sort((a, b) => a - b),
);

const MARK = /^[\p{Mn}\p{Me}\p{Cf}]$/u;
const LETTER = /^\p{L}$/u;
const LATIN = /^\p{Script=Latin}$/u;

export const isMark = (ch: string) => MARK.test(ch);
export const isLetter = (ch: string) => LETTER.test(ch);
export const isLatin = (ch: string) => LATIN.test(ch);
export const isPrivateUse = (c: number) => c >= 0xe000 && c <= 0xf8ff;

/** Characters Word gives a full em in any font. */
export function isWide(c: number): boolean {
  return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3)
    || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60)
    || (c >= 0xffe0 && c <= 0xffe6) || c >= 0x1f300;
}

export const isHalfWidth = (c: number) => c >= 0xff61 && c <= 0xffdc;

/** Text an East Asian font draws itself: wide and half-width characters and marks. */
export function isEastAsianText(ch: string): boolean {
  const c = ch.codePointAt(0)!;
  return isWide(c) || isHalfWidth(c) || isMark(ch);
}

const MONOSPACED_WIDE = new Set([...'§¨°±´¶×÷‐―‖‘’“”†‡‥…‰′″※℃Å'].map((ch) => ch.codePointAt(0)!));

/** A character's width in a monospaced East Asian font. */
export function monospacedWidth(ch: string): number {
  const c = ch.codePointAt(0)!;
  if (isMark(ch)) return 0;
  return isWide(c) || (c >= 0x2190 && c <= 0x26ff) || MONOSPACED_WIDE.has(c) ? 1000 : 500;
}

export const isArabic = (c: number) => (c >= 0x600 && c <= 0x6ff) || (c >= 0x750 && c <= 0x77f) || (c >= 0x8a0 && c <= 0x8ff)
  || (c >= 0xfb50 && c <= 0xfdff) || (c >= 0xfe70 && c <= 0xfeff);
export const isDevanagari = (c: number) => c >= 0x900 && c <= 0x97f;
export const isWhiteSpace = (ch: string) => /^\s$/u.test(ch);

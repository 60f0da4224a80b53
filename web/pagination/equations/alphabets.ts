// The letters an equation draws: Latin and Greek mapped into the Mathematical Alphanumeric Symbols
// by script and style, with the holes of those blocks filled from the letterlike symbols.

export type MathScript = 'roman' | 'script' | 'fraktur' | 'double-struck' | string;
export type MathStyle = 'p' | 'b' | 'i' | 'bi';

const LATIN_START = { upper: 0x41, lower: 0x61 };
// Block starts of capital and small Latin letters per alphabet.
const LATIN: Record<string, [number, number]> = {
  'roman/b': [0x1d400, 0x1d41a],
  'roman/i': [0x1d434, 0x1d44e],
  'roman/bi': [0x1d468, 0x1d482],
  'script/p': [0x1d49c, 0x1d4b6],
  'fraktur/p': [0x1d504, 0x1d51e],
  'double-struck/p': [0x1d538, 0x1d552],
};
const GREEK: Record<string, number> = { 'roman/b': 0x1d6a8, 'roman/i': 0x1d6e2, 'roman/bi': 0x1d71c };
const DIGITS: Record<string, number> = { 'roman/b': 0x1d7ce, 'roman/bi': 0x1d7ce, 'double-struck/p': 0x1d7d8 };
const HOLES: Record<string, Record<string, number>> = {
  'roman/i': { h: 0x210e },
  'script/p': { B: 0x212c, E: 0x2130, F: 0x2131, H: 0x210b, I: 0x2110, L: 0x2112, M: 0x2133, R: 0x211b, e: 0x212f, g: 0x210a, o: 0x2134 },
  'fraktur/p': { C: 0x212d, H: 0x210c, I: 0x2111, R: 0x211c, Z: 0x2128 },
  'double-struck/p': { C: 0x2102, H: 0x210d, N: 0x2115, P: 0x2119, Q: 0x211a, R: 0x211d, Z: 0x2124 },
};
// After the 25 capitals (with ϴ in the place of U+03A2) the Greek blocks hold ∇, the small letters, then these.
const GREEK_TAIL = ['∂', 'ϵ', 'ϑ', 'ϰ', 'ϕ', 'ϱ', 'ϖ'];
const ITALIC_ALWAYS: Record<string, number> = { '∂': 0x1d715, '∇': 0x1d6fb };
GREEK_TAIL.slice(1).forEach((ch, i) => (ITALIC_ALWAYS[ch] = 0x1d6e2 + 52 + i));

function greekOffset(code: number): number | undefined {
  if (code >= 0x391 && code <= 0x3a9) return code - 0x391;
  if (code >= 0x3b1 && code <= 0x3c9) return 26 + code - 0x3b1;
  const tail = GREEK_TAIL.indexOf(String.fromCodePoint(code));
  return tail >= 0 ? 51 + tail : undefined;
}

/** The character drawn for `ch`, or undefined when its alphabet or style is not one Word was seen drawing. */
export function mathCharacter(ch: string, script: MathScript, style: MathStyle): string | undefined {
  if (ch === "'") return '′';
  const code = ch.codePointAt(0) ?? 0;
  const key = `${script}/${style}`;
  const isLatin = (code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a);
  const greek = greekOffset(code);
  if (style === 'p' && script === 'roman') return ITALIC_ALWAYS[ch] ? String.fromCodePoint(ITALIC_ALWAYS[ch]) : ch;
  if (isLatin) {
    const hole = HOLES[key]?.[ch];
    if (hole) return String.fromCodePoint(hole);
    const starts = LATIN[key];
    if (!starts) return undefined;
    const upper = code <= 0x5a;
    return String.fromCodePoint((upper ? starts[0] : starts[1]) + code - (upper ? LATIN_START.upper : LATIN_START.lower));
  }
  if (greek !== undefined) {
    const start = GREEK[key];
    if (start === undefined) return undefined;
    return String.fromCodePoint(start + greek);
  }
  if (code >= 0x30 && code <= 0x39) {
    const start = DIGITS[key];
    return start === undefined ? ch : String.fromCodePoint(start + code - 0x30);
  }
  return ITALIC_ALWAYS[ch] ? String.fromCodePoint(ITALIC_ALWAYS[ch]) : ch;
}

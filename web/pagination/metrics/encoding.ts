// Reads the tables' text encoding. Every decoded string is kept, so a table is expanded once per page.
import { CHARACTER_INDEX, indexPosition } from './characterIndex';

const DIGITS = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/';
const DIGIT_VALUE = new Map([...DIGITS].map((d, i) => [d, i]));

/** Where a table refers past its own end or holds a character outside its alphabet. */
export class TableEncodingError extends Error {}

function digit(text: string, at: number): number {
  const value = DIGIT_VALUE.get(text[at]);
  if (value === undefined) throw new TableEncodingError(`Unexpected "${text[at] ?? 'end'}" at ${at} of a font table`);
  return value;
}

export function readNumber(text: string, at: number, count: number): number {
  let value = 0;
  for (let i = 0; i < count; i++) value = value * 64 + digit(text, at + i);
  return value;
}

function cached<T>(decode: (text: string) => T): (text: string) => T {
  const cache = new Map<string, T>();
  return (text) => {
    let value = cache.get(text);
    if (value === undefined) {
      value = decode(text);
      cache.set(text, value);
    }
    return value;
  };
}

/** A main width table: a width per index position (NaN for none), and a fallback face index (-1 for none). */
export interface DecodedWidths {
  widths: Float64Array;
  fallback: Int8Array;
}

type Token = { kind: 'width'; value: number } | { kind: 'none' } | { kind: 'base' } | { kind: 'fallback'; face: number };

/** Splits an encoded string into its tokens, "*" and a two-digit count repeating the token before it. */
function expandRuns<T>(text: string, read: (at: number) => [token: T, length: number]): T[] {
  const tokens: T[] = [];
  for (let at = 0; at < text.length;) {
    if (text[at] === '*') {
      if (!tokens.length) throw new TableEncodingError('A font table starts with a repeat');
      const count = readNumber(text, at + 1, 2);
      const previous = tokens[tokens.length - 1];
      for (let i = 0; i < count; i++) tokens.push(previous);
      at += 3;
    } else {
      const [token, length] = read(at);
      tokens.push(token);
      at += length;
    }
  }
  return tokens;
}

function baseWidth(widths: Float64Array, position: number): number {
  const base = String.fromCodePoint(CHARACTER_INDEX[position]).normalize('NFD').codePointAt(0)!;
  const at = indexPosition(base);
  return at >= 0 && at < position ? widths[at] : NaN;
}

export const decodeWidths = cached((text: string): DecodedWidths => {
  const tokens = expandRuns<Token>(text, (at) => {
    const ch = text[at];
    if (ch === '!') return [{ kind: 'none' }, 1];
    if (ch === '=') return [{ kind: 'base' }, 1];
    if (ch === '~') return [{ kind: 'fallback', face: digit(text, at + 1) }, 2];
    return [{ kind: 'width', value: readNumber(text, at, 2) }, 2];
  });
  const length = CHARACTER_INDEX.length;
  if (tokens.length > length) throw new TableEncodingError('A width table runs past the character index');
  const widths = new Float64Array(length).fill(NaN);
  const fallback = new Int8Array(length).fill(-1);
  tokens.forEach((token, position) => {
    if (token.kind === 'width') widths[position] = token.value;
    else if (token.kind === 'base') widths[position] = baseWidth(widths, position);
    else if (token.kind === 'fallback') fallback[position] = token.face;
  });
  return { widths, fallback };
});

/** Reads values of three digits in tenths, "!" for none, as in the second ranges and the Arabic forms. */
export const decodeTenths = cached((text: string): Float64Array =>
  Float64Array.from(expandRuns(text, (at) => (text[at] === '!' ? [NaN, 1] : [readNumber(text, at, 3) / 10, 3]))));

/** Reads a drawing-face string: a face index per position, -1 for none. */
export const decodeFaces = cached((text: string): Int8Array =>
  Int8Array.from(expandRuns(text, (at) => [text[at] === '-' ? -1 : digit(text, at), 1])));

/** Reads a string of two-digit classes. */
export const decodeClasses = cached((text: string): Uint16Array => {
  const values = new Uint16Array(Math.floor(text.length / 2));
  for (let i = 0; i < values.length; i++) values[i] = readNumber(text, i * 2, 2);
  return values;
});

export const PAIR_NOT_KNOWN = Number.POSITIVE_INFINITY;

/** Reads kerning pairs into a map from left class × 4096 + right class to the value in thousandths. */
export const decodePairs = cached((text: string): Map<number, number> => {
  const pairs = new Map<number, number>();
  for (let at = 0; at + 6 <= text.length; at += 6) {
    const value = readNumber(text, at + 4, 2);
    pairs.set(readNumber(text, at, 2) * 4096 + readNumber(text, at + 2, 2), value === 4095 ? PAIR_NOT_KNOWN : value - 2048);
  }
  return pairs;
});

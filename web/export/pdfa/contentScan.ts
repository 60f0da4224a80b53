// Reads a stream of drawing operators for the two things PDF/A cares about here that only the
// operators say: colour set straight in CMYK, and pictures written inline (between BI and EI)
// with their own colour space and compression. Strings, comments and the inline pictures'
// binary data are skipped, so text that happens to read "k" is not taken for an operator.

export interface ContentFacts {
  /** CMYK colour set without a colour space resource: "k", "K", or "/DeviceCMYK cs". */
  cmyk: boolean;
  /** An inline picture compressed with LZW. */
  lzw: boolean;
}

const isSpace = (byte: number) => byte === 0 || byte === 9 || byte === 10 || byte === 12 || byte === 13 || byte === 32;
const DELIMITERS = new Set([...'()<>[]{}/%'].map((ch) => ch.charCodeAt(0)));
const isRegular = (byte: number) => !isSpace(byte) && !DELIMITERS.has(byte);
const [OPEN, CLOSE, BACKSLASH, PERCENT, SLASH, LESS, GREATER] = [...'()\\%/<>'].map((ch) => ch.charCodeAt(0));

const CMYK_NAMES = new Set(['DeviceCMYK', 'CMYK']);
const LZW_NAMES = new Set(['LZWDecode', 'LZW']);

type Token = { name: string } | { word: string } | null;

class Tokens {
  at = 0;
  constructor(private readonly bytes: Uint8Array) {}

  private skipString(): void {
    let depth = 0;
    do {
      const byte = this.bytes[this.at++];
      if (byte === BACKSLASH) this.at++;
      else if (byte === OPEN) depth++;
      else if (byte === CLOSE) depth--;
    } while (depth > 0 && this.at < this.bytes.length);
  }

  private regularRun(): string {
    const start = this.at;
    while (this.at < this.bytes.length && isRegular(this.bytes[this.at])) this.at++;
    // Names and operators are short; a longer run is kept only as far as it can match one.
    return String.fromCharCode(...this.bytes.subarray(start, Math.min(this.at, start + 32)));
  }

  /** The next name or word (number or operator); strings, arrays and dictionaries count as punctuation. */
  next(): Token | undefined {
    const { bytes } = this;
    while (this.at < bytes.length) {
      const byte = bytes[this.at];
      if (isSpace(byte)) this.at++;
      else if (byte === PERCENT) while (this.at < bytes.length && bytes[this.at] !== 10 && bytes[this.at] !== 13) this.at++;
      else if (byte === OPEN) {
        this.skipString();
        return null;
      } else if (byte === LESS && bytes[this.at + 1] !== LESS) {
        while (this.at < bytes.length && bytes[this.at] !== GREATER) this.at++;
        this.at++;
        return null;
      } else if (byte === SLASH) {
        this.at++;
        return { name: this.regularRun() };
      } else if (!isRegular(byte)) {
        this.at += byte === LESS || (byte === GREATER && bytes[this.at + 1] === GREATER) ? 2 : 1;
        return null;
      } else return { word: this.regularRun() };
    }
    return undefined;
  }

  /** Skips an inline picture's data: it ends at the first "EI" standing between white space. */
  skipInlineData(): void {
    const { bytes } = this;
    let at = this.at + 1;
    while (at + 1 < bytes.length && !(bytes[at] === 0x45 && bytes[at + 1] === 0x49 && isSpace(bytes[at - 1]) && (at + 2 >= bytes.length || !isRegular(bytes[at + 2])))) at++;
    this.at = at + 2;
  }
}

export function scanContent(bytes: Uint8Array): ContentFacts {
  const facts: ContentFacts = { cmyk: false, lzw: false };
  const tokens = new Tokens(bytes);
  let lastName = '';
  for (let token = tokens.next(); token !== undefined; token = tokens.next()) {
    if (token === null) continue;
    if ('name' in token) {
      lastName = token.name;
      continue;
    }
    const operator = token.word;
    if (operator === 'k' || operator === 'K' || ((operator === 'cs' || operator === 'CS') && lastName === 'DeviceCMYK')) facts.cmyk = true;
    if (operator === 'BI') {
      for (let entry = tokens.next(); entry !== undefined && !(entry && 'word' in entry && entry.word === 'ID'); entry = tokens.next()) {
        if (entry && 'name' in entry) {
          facts.cmyk ||= CMYK_NAMES.has(entry.name);
          facts.lzw ||= LZW_NAMES.has(entry.name);
        }
      }
      tokens.skipInlineData();
    }
    lastName = '';
  }
  return facts;
}

// LaTeX in bibliography fields turned into plain Unicode text: accents, special letters,
// escaped characters, dashes and the common logos; any other command gives way to its argument.

/** The common forms, replaced as they stand before the general reading. */
export const LATEX_ACCENTS: readonly (readonly [string, string])[] = [
  ["\\'a", 'á'], ["\\'e", 'é'], ["\\'i", 'í'], ["\\'o", 'ó'], ["\\'u", 'ú'],
  ['\\`a', 'à'], ['\\`e', 'è'], ['\\`i', 'ì'], ['\\`o', 'ò'], ['\\`u', 'ù'],
  ['\\"a', 'ä'], ['\\"o', 'ö'], ['\\"u', 'ü'],
  ['\\~n', 'ñ'],
  ['\\c c', 'ç'], ['\\c{c}', 'ç'],
  ['\\ss', 'ß'],
  ["\\'E", 'É'], ['\\`E', 'È'], ['\\`A', 'À'],
  ['\\&', '&'], ['\\%', '%'], ['\\_', '_'],
  // Three hyphens first, or they would read as an en dash and a hyphen.
  ['---', '—'], ['--', '–'],
  ["\\'\\i", 'í'], ['\\`\\i', 'ì'],
];

/** Accent commands and the combining mark each puts on its letter. */
const ACCENT_MARKS: Record<string, string> = {
  "'": '\u0301', '`': '\u0300', '^': '\u0302', '"': '\u0308', '~': '\u0303', '=': '\u0304', '.': '\u0307',
  u: '\u0306', v: '\u030C', H: '\u030B', c: '\u0327', k: '\u0328', r: '\u030A', d: '\u0323', b: '\u0331',
};

const LETTERS: Record<string, string> = {
  i: 'ı', j: 'ȷ', l: 'ł', L: 'Ł', o: 'ø', O: 'Ø', ss: 'ß', ae: 'æ', AE: 'Æ', oe: 'œ', OE: 'Œ', aa: 'å', AA: 'Å',
};

const LOGOS: Record<string, string> = { TeX: 'TeX', LaTeX: 'LaTeX', BibTeX: 'BibTeX' };
const SYMBOLS: Record<string, string> = { slash: '/', hyphen: '-', ldots: '…', dots: '…', textendash: '–', textemdash: '—' };

/** Switches of font, size and spacing: they carry no text. */
const SWITCHES = new Set([
  'em', 'it', 'bf', 'sc', 'rm', 'tt', 'sl', 'sf', 'up', 'md', 'normalfont', 'itshape', 'bfseries', 'scshape', 'upshape',
  'slshape', 'ttfamily', 'rmfamily', 'sffamily', 'relax', 'protect', 'noindent', 'quad', 'qquad', 'hfill', 'break',
  'newline', 'linebreak', 'nobreak', 'allowbreak', 'unskip', 'null', 'par', 'smallskip', 'medskip', 'bigskip',
  'tiny', 'scriptsize', 'footnotesize', 'small', 'normalsize', 'large', 'Large', 'LARGE', 'huge', 'Huge', 'displaystyle',
]);

const ESCAPED = new Set(['$', '#', '&', '%', '_']);
const SPACES = new Set([',', ' ', '\\', ';', ':']);
const LETTER = /[A-Za-z]/;

/** url and doi keep their hyphens and tildes as written. */
export type LatexField = 'text' | 'address';

class Reader {
  private at = 0;
  private out = '';

  constructor(
    private readonly text: string,
    private readonly field: LatexField,
  ) {}

  read(): string {
    const { text } = this;
    while (this.at < text.length) {
      const c = text[this.at];
      if (c === '\\') {
        this.command();
        continue;
      }
      const pair = text.slice(this.at, this.at + 2);
      if (this.field === 'text' && (pair === '``' || pair === "''")) {
        this.out += pair === '``' ? '“' : '”';
        this.at += 2;
        continue;
      }
      // Grouping braces and math shifts carry no text of their own.
      if (c === '~' && this.field === 'text') this.out += ' ';
      else if (c !== '{' && c !== '}' && c !== '$') this.out += c;
      this.at++;
    }
    return this.out;
  }

  private command(): void {
    const { text } = this;
    const next = text[this.at + 1] ?? '';
    if (next in ACCENT_MARKS && !LETTER.test(next)) {
      this.at += 2;
      this.accent(ACCENT_MARKS[next]);
      return;
    }
    if (!LETTER.test(next)) {
      this.at += 2;
      if (ESCAPED.has(next)) this.out += next;
      else if (SPACES.has(next) || next === '\n') this.out += ' ';
      return;
    }
    const word = /^[A-Za-z]+/.exec(text.slice(this.at + 1))![0];
    this.at += 1 + word.length;
    if (word in ACCENT_MARKS && /^\s*[{\\A-Za-z]/.test(text.slice(this.at))) {
      this.accent(ACCENT_MARKS[word]);
    } else if (word in LETTERS || word in SYMBOLS) {
      // As in TeX, the spaces after a control word belong to it.
      this.out += LETTERS[word] ?? SYMBOLS[word];
      this.skipSpaces();
    } else if (word in LOGOS) {
      this.out += LOGOS[word];
    } else {
      // Any other command gives way to its braced argument; one standing alone is a logo or
      // a name (\LuaTeX, \CSTUG{}, \log) and reads as its own name, unless it only switches the font.
      const rest = text.slice(this.at);
      const spaces = /^[ \t]*/.exec(rest)![0].length;
      const hasArgument = rest[spaces] === '{' && rest[spaces + 1] !== '}';
      if (!hasArgument && !SWITCHES.has(word)) this.out += word;
      else this.at += spaces;
    }
  }

  private skipSpaces(): void {
    while (/[ \t]/.test(this.text[this.at] ?? '')) this.at++;
  }

  /** The accented letter: braced or not, a letter or a dotless i or j. */
  private accent(mark: string): void {
    this.skipSpaces();
    const { text } = this;
    let braced = false;
    if (text[this.at] === '{') {
      braced = true;
      this.at++;
      this.skipSpaces();
    }
    let base = '';
    if (text[this.at] === '\\' && /^[ij](?![A-Za-z])/.test(text.slice(this.at + 1))) {
      base = text[this.at + 1];
      this.at += 2;
      this.skipSpaces();
    } else if (LETTER.test(text[this.at] ?? '') || (braced && text[this.at] !== '}' && text[this.at] !== '\\')) {
      base = text[this.at] ?? '';
      this.at++;
    }
    if (braced && text[this.at] === '}') this.at++;
    this.out += base ? `${base}${mark}` : '';
  }
}

export function latexToUnicode(value: string, field: LatexField = 'text'): string {
  let text = value;
  if (text.includes('\\') || text.includes('--')) {
    for (const [from, to] of LATEX_ACCENTS) {
      if (field === 'address' && from.startsWith('--')) continue;
      text = text.replaceAll(from, to);
    }
  }
  return new Reader(text, field).read().replace(/\s+/g, ' ').trim().normalize('NFC');
}

// Punctuation said aloud ("virgola", "a capo") turned into marks, and the phrases speech models
// invent on silence. Whole words only, in any letter case.
import { primaryLanguage } from '../transcription/types';

type Rule = readonly [RegExp, string];

// A letter on neither side: \b does not know accented letters.
const spoken = (phrases: string, after = '') => new RegExp(`(?<!\\p{L})(?:${phrases})(?!\\p{L})${after}`, 'giu');
const LINE = '\n';

/** Each language's rules, applied in this order. */
export const SPOKEN_PUNCTUATION: Readonly<Record<string, readonly Rule[]>> = {
  it: [
    [spoken('punto e virgola'), ';'],
    [spoken('punto interrogativo'), '?'],
    [spoken('punto esclamativo'), '!'],
    [spoken('due punti'), ':'],
    [spoken('virgola'), ','],
    [spoken('punto', '(?! di(?!\\p{L}))(?! e(?!\\p{L}))'), '.'],
    [spoken('nuovo paragrafo|a capo'), LINE],
  ],
  en: [
    [spoken('semicolon'), ';'],
    [spoken('question mark'), '?'],
    [spoken('exclamation mark|exclamation point'), '!'],
    [spoken('colon'), ':'],
    [spoken('comma'), ','],
    [spoken('full stop|period'), '.'],
    [spoken('new paragraph|new line'), LINE],
  ],
  es: [
    [spoken('punto y coma'), ';'],
    [spoken('signo de interrogación'), '?'],
    [spoken('dos puntos'), ':'],
    [spoken('coma'), ','],
    [spoken('nuevo párrafo|punto y aparte'), LINE],
    [spoken('punto'), '.'],
  ],
  de: [
    [spoken('semikolon'), ';'],
    [spoken('fragezeichen'), '?'],
    [spoken('ausrufezeichen'), '!'],
    [spoken('doppelpunkt'), ':'],
    [spoken('komma'), ','],
    [spoken('punkt'), '.'],
    [spoken('neuer absatz|neue zeile'), LINE],
  ],
  fr: [
    [spoken('point-virgule'), ';'],
    [spoken('point d[\'’]interrogation'), '?'],
    [spoken('deux-points'), ':'],
    [spoken('virgule'), ','],
    [spoken('point'), '.'],
    [spoken('nouveau paragraphe|à la ligne'), LINE],
  ],
  pt: [
    [spoken('ponto e vírgula'), ';'],
    [spoken('ponto de interrogação'), '?'],
    [spoken('dois pontos'), ':'],
    [spoken('vírgula'), ','],
    [spoken('ponto'), '.'],
    [spoken('novo parágrafo|nova linha'), LINE],
  ],
};

const rulesOf = (language: string) => SPOKEN_PUNCTUATION[primaryLanguage(language)] ?? [];

export function applySpokenPunctuation(text: string, language: string): string {
  const marked = rulesOf(language).reduce((result, [phrase, mark]) => result.replace(phrase, mark), text);
  return marked.replace(/[^\S\n]+([,.;:?!])/g, '$1').replace(/[^\S\n]*\n[^\S\n]*/g, '\n');
}

const SENTENCE_END = /[.!?…。！？]$/;

const lineBreakRule = (language: string) => rulesOf(language).find(([, mark]) => mark === LINE);

/**
 * A recognised segment that ends with the language's new-paragraph phrase ends its sentence and
 * then the paragraph; only that command is read on this path, the service punctuates by itself.
 */
export function trailingNewParagraph(text: string, language: string): string {
  const rule = lineBreakRule(language);
  if (!rule) return text;
  const ending = new RegExp(`[,.;:]?\\s*${rule[0].source}[.!]?\\s*$`, 'iu');
  const match = ending.exec(text);
  if (!match) return text;
  const before = text.slice(0, match.index);
  if (!before.trim()) return LINE;
  return `${before}${SENTENCE_END.test(before.trimEnd()) ? '' : '.'}${LINE}`;
}

/**
 * A segment that opens with the new-paragraph phrase (said after a pause, before the next
 * sentence) starts a new paragraph; the phrase and its punctuation go.
 */
export function leadingNewParagraph(text: string, language: string): string {
  const rule = lineBreakRule(language);
  if (!rule) return text;
  const opening = new RegExp(`^\\s*${rule[0].source}[.!,;:]?\\s*`, 'iu');
  return opening.test(text) ? `${LINE}${text.replace(opening, '')}` : text;
}

const INVENTED = [
  /^\[[^]*\]$/,
  /^\([^]*\)$/,
  /^grazie(?:\s+a\s+tutti)?(?:\s+per\s+(?:la\s+visione|l['’]\s*attenzione))?\.?$/i,
  /^thank you(?:\s+for\s+watching)?\.?$/i,
  /^(?:sottotitoli|subtitles)/i,
];

/** A phrase a speech model makes up on silence or noise (credits, thanks, a bracketed sound). */
export function isInventedPhrase(text: string): boolean {
  const trimmed = text.trim();
  return INVENTED.some((pattern) => pattern.test(trimmed));
}

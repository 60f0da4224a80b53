// Synonyms, antonyms and idioms from the Wiktionary editions whose pages this reader understands.
// Each edition lays its entries out in its own way; the patterns below name its headings.
import type { ThesaurusResult } from '../spelling/thesaurus';
import { httpJson } from '../http';

export type LookupResult = ThesaurusResult;

export const WIKTIONARY_EDITIONS = ['it', 'en', 'de', 'es', 'fr', 'ru'] as const;
type Edition = (typeof WIKTIONARY_EDITIONS)[number];

/** Each edition's MediaWiki API. */
export const WIKTIONARY_ENDPOINTS: Record<Edition, string> = {
  it: 'https://it.wiktionary.org/w/api.php',
  en: 'https://en.wiktionary.org/w/api.php',
  de: 'https://de.wiktionary.org/w/api.php',
  es: 'https://es.wiktionary.org/w/api.php',
  fr: 'https://fr.wiktionary.org/w/api.php',
  ru: 'https://ru.wiktionary.org/w/api.php',
};

const SECTION_LENGTH = 60_000;
const SUBSECTION_FALLBACK = 1500;
const MAX_TERMS = 24;
const MAX_IDIOMS = 12;

const headingLine = (title: string) => new RegExp(`^=+\\s*${title}\\s*=+\\s*$`, 'gmu');
const template = (body: string) => new RegExp(`\\{\\{${body}\\}\\}`, 'gu');

interface EditionPatterns {
  language: RegExp;
  /** Where any language's section begins: the next one ends this language's. */
  anyLanguage: RegExp;
  synonyms: RegExp[];
  antonyms: RegExp[];
  idioms: RegExp[];
}

const PATTERNS: Record<Edition, EditionPatterns> = {
  it: { language: /==\s*\{\{-it-\}\}\s*==/u, anyLanguage: /^==\s*\{\{-[a-z]+-\}\}\s*==/mu, synonyms: [template('-sin-')], antonyms: [template('-ant-')], idioms: [template('-prov-'), template('-espr-'), template('-locuz-')] },
  en: { language: /^==\s*English\s*==\s*$/mu, anyLanguage: /^==[^=\n]+==\s*$/mu, synonyms: [headingLine('Synonyms')], antonyms: [headingLine('Antonyms')], idioms: [headingLine('Idioms'), headingLine('Derived terms')] },
  de: { language: /\(\{\{Sprache\|Deutsch\}\}\)/u, anyLanguage: /\(\{\{Sprache\|/u, synonyms: [template('Synonyme')], antonyms: [template('Gegenwörter')], idioms: [template('Redewendungen'), template('Sprichwörter')] },
  es: { language: /==\s*\{\{lengua\|es\}\}\s*==/u, anyLanguage: /==\s*\{\{lengua\|/u, synonyms: [headingLine('Sinónimos')], antonyms: [headingLine('Antónimos')], idioms: [headingLine('Locuciones')] },
  fr: { language: /==\s*\{\{langue\|fr\}\}\s*==/u, anyLanguage: /==\s*\{\{langue\|/u, synonyms: [template('S\\|synonymes')], antonyms: [template('S\\|antonymes')], idioms: [template('S\\|locutions')] },
  ru: { language: /=\s*\{\{-ru-\}\}\s*=/u, anyLanguage: /^=\s*\{\{-[a-z]+-\}\}\s*=/mu, synonyms: [headingLine('Синонимы')], antonyms: [headingLine('Антонимы')], idioms: [/^=+\s*Фразеологизмы[^\n]*$/gmu] },
};

/** A line that starts the next heading: "=…", a {{-xx-}} template, or a lone capitalised template. */
const NEXT_HEADING = /^(?:=|\{\{-[^{}\n]*-\}\}|\{\{\p{Lu}[^{}|\n]*\}\}\s*$)/mu;
const LINK = /\[\[([^[\]|]*)(?:\|([^[\]]*))?\]\]/gu;
const TERM_TEMPLATE = /\{\{(l|link|syn|ant|sinónimo|antónimo|sinónimos|antónimos)\|([^{}]*)\}\}/gu;

function editionOf(lang: string): Edition | null {
  const base = lang.split(/[-_]/)[0].toLowerCase();
  return (WIKTIONARY_EDITIONS as readonly string[]).includes(base) ? (base as Edition) : null;
}

/** The language's own section: from its heading, at most 60,000 characters, and never into the next language's. */
function languageSection(wikitext: string, patterns: EditionPatterns): string {
  const found = patterns.language.exec(wikitext);
  const start = found ? found.index + found[0].length : 0;
  const section = wikitext.slice(start, start + SECTION_LENGTH);
  const next = found ? section.search(patterns.anyLanguage) : -1;
  return next === -1 ? section : section.slice(0, next);
}

/** The text of every subsection that one of the headings opens. */
function subsections(section: string, headings: RegExp[]): string[] {
  return headings.flatMap((heading) =>
    [...section.matchAll(new RegExp(heading.source, heading.flags.includes('g') ? heading.flags : `${heading.flags}g`))].map((match) => {
      const rest = section.slice(match.index + match[0].length).replace(/^[^\n]*\n?/, '');
      const end = rest.search(NEXT_HEADING);
      return end === -1 ? rest.slice(0, SUBSECTION_FALLBACK) : rest.slice(0, end);
    }),
  );
}

function addTerm(terms: string[], raw: string): void {
  const term = raw.split('#')[0].trim();
  if (term && !term.includes(':') && term.length < 60 && !terms.includes(term) && terms.length < MAX_TERMS) terms.push(term);
}

export function subsectionTerms(text: string): string[] {
  const terms: string[] = [];
  for (const [, target, label] of text.matchAll(LINK)) addTerm(terms, label ?? target);
  for (const [, , params] of text.matchAll(TERM_TEMPLATE)) {
    for (const param of params.split('|')) if (!param.includes('=') && !/^[a-z]{2,3}$/.test(param.trim())) addTerm(terms, param);
  }
  return terms;
}

export function subsectionIdioms(text: string): string[] {
  const idioms: string[] = [];
  for (const line of text.split('\n')) {
    if (!/^[*#:]/.test(line) || idioms.length >= MAX_IDIOMS) continue;
    let idiom = line.replace(LINK, (_all, target: string, label?: string) => label ?? target).replace(/^[*#:[\]()\d\s]+/u, '');
    for (let round = 0; round < 4; round++) idiom = idiom.replace(/\{\{[^{}]*\}\}/g, '');
    idiom = idiom.replace(/'{2,}/g, '').trim().replace(/[:;,.]$/, '');
    if (idiom.includes(' ') && idiom.length < 90 && !idioms.includes(idiom)) idioms.push(idiom);
  }
  return idioms;
}

export function readWiktionaryPage(wikitext: string, edition: Edition, word: string): LookupResult {
  const patterns = PATTERNS[edition];
  const section = languageSection(wikitext, patterns);
  const collect = (headings: RegExp[]) => [...new Set(subsections(section, headings).flatMap(subsectionTerms))];
  const self = word.toLowerCase();
  return {
    synonyms: collect(patterns.synonyms).filter((term) => term.toLowerCase() !== self),
    antonyms: collect(patterns.antonyms).filter((term) => term.toLowerCase() !== self),
    idioms: [...new Set(subsections(section, patterns.idioms).flatMap(subsectionIdioms))],
    source: `Wiktionary (${edition})`,
  };
}

function capitalised(word: string, lang: string): string {
  const lower = lowerIn(word, lang);
  const [first = ''] = lower;
  try {
    return first.toLocaleUpperCase(lang) + lower.slice(first.length);
  } catch {
    return first.toUpperCase() + lower.slice(first.length);
  }
}

function lowerIn(word: string, lang: string): string {
  try {
    return word.toLocaleLowerCase(lang);
  } catch {
    return word.toLowerCase();
  }
}

async function fetchWikitext(edition: Edition, page: string): Promise<string | null> {
  const query = new URLSearchParams({ action: 'parse', page, prop: 'wikitext', format: 'json', formatversion: '2', origin: '*' });
  try {
    const answer = await httpJson<{ parse?: { wikitext?: unknown } }>('GET', `${WIKTIONARY_ENDPOINTS[edition]}?${query}`);
    const wikitext = answer?.parse?.wikitext;
    return typeof wikitext === 'string' ? wikitext : null;
  } catch {
    return null;
  }
}

const cache = new Map<string, Promise<LookupResult>>();

export function wiktionaryLookup(word: string, lang: string): Promise<LookupResult> | null {
  const edition = editionOf(lang);
  if (!edition) return null;
  const key = `${edition}|${word}`;
  let result = cache.get(key);
  if (!result) {
    result = (async () => {
      for (const form of new Set([word, lowerIn(word, lang), capitalised(word, lang)])) {
        const wikitext = await fetchWikitext(edition, form);
        if (wikitext !== null) return readWiktionaryPage(wikitext, edition, word);
      }
      return { synonyms: [], antonyms: [], idioms: [], source: `Wiktionary (${edition})` };
    })();
    cache.set(key, result);
  }
  return result;
}

// Spelling issues of a text from the user's Hunspell dictionaries, in the shape the proofreading
// service gives them, so the editor draws both alike.
import { getAppSettings } from '../../document/settings';
import { translate } from '../../i18n';
import type { Issue } from '../issue';
import { enabledDictionaries, hunspellSpellersFor, loadDictionaries, spellersFor, type Speller } from './dictionaryCache';

/** Languages written without spaces between words: the platform's segmenter finds them. */
const SEGMENTED_LANGUAGES = ['zh', 'ja', 'ko', 'th', 'lo', 'km', 'my'];
const WORD_RUN = /[\p{L}\p{M}](?:[\p{L}\p{M}'’-]*[\p{L}\p{M}])?/gu;
const NEAR_ADDRESS = /https?:|www\.|@|\.\p{L}{2,4}\//iu;
const ELIDED = /^(\p{L}{1,5}['’])(.{2,})$/u;
const MAX_REPLACEMENTS = 6;

export interface Token {
  word: string;
  offset: number;
}

export function dictionaryTokens(text: string, lang: string): Token[] {
  const base = lang.split(/[-_]/)[0].toLowerCase();
  if (SEGMENTED_LANGUAGES.includes(base)) {
    return [...new Intl.Segmenter(lang, { granularity: 'word' }).segment(text)]
      .filter((segment) => segment.isWordLike)
      .map((segment) => ({ word: segment.segment, offset: segment.index }));
  }
  return [...text.matchAll(WORD_RUN)].map((match) => ({ word: match[0], offset: match.index }));
}

/** Whether a token is worth judging: not a number, an acronym, or part of an address. */
export function shouldCheckToken(text: string, token: Token): boolean {
  const { word, offset } = token;
  if (word.length < 2 || /\d/.test(word)) return false;
  if (word === word.toUpperCase() && word !== word.toLowerCase()) return false;
  return !NEAR_ADDRESS.test(text.slice(Math.max(0, offset - 8), offset + word.length + 8));
}

/** Whether the spellers know a word, or each piece of it between apostrophes and hyphens. */
export function knownToSpellers(spellers: Speller[], word: string): boolean {
  const plain = word.replace(/’/g, "'");
  if (spellers.some((speller) => speller.check(plain))) return true;
  if (!/['-]/.test(plain)) return false;
  const parts = plain.split('-').flatMap((piece) => piece.split(/(?<=')/)).filter(Boolean);
  if (parts.length < 2) return false;
  return parts.every(
    (part) =>
      (part.endsWith("'") && part.length <= 5) ||
      spellers.some((speller) => speller.check(part) || (part.endsWith("'") && speller.check(part.slice(0, -1)))),
  );
}

function report(word: string, offset: number, names: string, spellers: Speller[]): Issue {
  const suggestions = [...new Set(hunspellSuggestions(spellers, word))].slice(0, MAX_REPLACEMENTS);
  return {
    offset,
    length: word.length,
    message: translate('«{word}» non è nei dizionari: {names}.', { word, names }),
    short: translate('Parola non trovata'),
    replacements: suggestions,
    kind: 'spelling',
    ruleId: 'SCRIPTOR_DICTIONARY',
  };
}

function hunspellSuggestions(spellers: Speller[], word: string): string[] {
  return spellers.flatMap((speller) => speller.suggest(word, MAX_REPLACEMENTS));
}

export async function checkWithDictionaries(text: string, lang: string): Promise<Issue[]> {
  await loadDictionaries(lang, 'spelling');
  const hunspell = hunspellSpellersFor(lang);
  if (hunspell.length === 0) return [];
  const spellers = spellersFor(lang);
  const personal = new Set(getAppSettings().personalWords.map((word) => word.toLowerCase()));
  const names = enabledDictionaries(lang, 'spelling')
    .filter((info) => info.format === 'hunspell')
    .map((info) => String(info.name))
    .join(', ');
  const accepted = (word: string) => personal.has(word.toLowerCase()) || knownToSpellers(spellers, word);
  const issues: Issue[] = [];
  for (const token of dictionaryTokens(text, lang)) {
    if (!shouldCheckToken(text, token) || accepted(token.word)) continue;
    const elided = ELIDED.exec(token.word);
    if (elided) {
      const [, article, rest] = elided;
      if (!accepted(rest)) issues.push(report(rest, token.offset + article.length, names, hunspell));
    } else {
      issues.push(report(token.word, token.offset, names, hunspell));
    }
  }
  return issues;
}

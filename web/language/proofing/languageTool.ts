// The LanguageTool client: one text checked by a server's /v2/check, its matches turned into issues.
import { getAppSettings } from '../../document/settings';
import { translate } from '../../i18n';
import { httpRequest } from '../http';
import type { Issue, IssueKind } from '../issue';
import { hasHunspellDictionary, isKnownWord, loadDictionaries } from '../spelling/dictionaryCache';

/** The public server, used when the setting is empty. */
export const PUBLIC_LANGUAGETOOL_SERVER = 'https://api.languagetool.org';
/** Requests of the whole page start at least this far apart. */
export const LANGUAGETOOL_SPACING_MS = 3200;
const MAX_REPLACEMENTS = 6;

const REGIONAL: Record<string, string> = { 'en-gb': 'en-GB', 'pt-br': 'pt-BR', 'de-ch': 'de-CH' };
const BY_BASE: Record<string, string> = {
  en: 'en-US', de: 'de-DE', pt: 'pt-PT', zh: 'zh-CN', ca: 'ca-ES', nl: 'nl', fr: 'fr', it: 'it', es: 'es', ru: 'ru-RU',
  ja: 'ja-JP', ar: 'ar', uk: 'uk-UA', pl: 'pl-PL', sv: 'sv', da: 'da-DK', el: 'el-GR', ro: 'ro-RO', sk: 'sk-SK',
  sl: 'sl-SI', gl: 'gl-ES', fa: 'fa', ta: 'ta-IN', nb: 'nb', no: 'no', be: 'be-BY', br: 'br-FR', eo: 'eo', ga: 'ga-IE',
  km: 'km-KH', tl: 'tl-PH', ast: 'ast-ES',
};
const STYLE_CATEGORIES = ['STYLE', 'REDUNDANCY', 'REPETITIONS_STYLE'];

export function languageToolLocale(lang: string): string | null {
  const code = lang.toLowerCase().replace('_', '-');
  return REGIONAL[code] ?? BY_BASE[code.split('-')[0]] ?? null;
}

let lastRequestStart = Number.NEGATIVE_INFINITY;

/** Waits for the page's turn: requests start 3.2 s apart, whichever pass sends them. */
async function waitForTurn(): Promise<void> {
  for (;;) {
    const wait = lastRequestStart + LANGUAGETOOL_SPACING_MS - Date.now();
    if (wait <= 0) break;
    await new Promise((resolve) => setTimeout(resolve, wait));
  }
  lastRequestStart = Date.now();
}

/** The check address of a server setting; an empty one is the public server. */
export function languageToolEndpoint(server: string): string {
  const trimmed = server.trim() || PUBLIC_LANGUAGETOOL_SERVER;
  if (!/^https?:\/\/[^\s/]+[^\s]*$/i.test(trimmed)) {
    throw new Error(translate('Indirizzo del server LanguageTool non valido: {url}', { url: trimmed }));
  }
  return `${trimmed.replace(/\/$/, '')}/v2/check`;
}

interface WireMatch {
  message?: unknown;
  shortMessage?: unknown;
  replacements?: unknown;
  offset?: unknown;
  length?: unknown;
  rule?: { id?: unknown; issueType?: unknown; category?: { id?: unknown } };
}

export function issueKind(rule: WireMatch['rule']): IssueKind {
  if (rule?.issueType === 'misspelling') return 'spelling';
  if (rule?.issueType === 'style' || rule?.issueType === 'locale-violation') return 'style';
  return STYLE_CATEGORIES.includes(String(rule?.category?.id)) ? 'style' : 'grammar';
}

const isCount = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0;

/** One match as an issue, or nothing when its place is not a span of the text. */
function toIssue(match: WireMatch, textLength: number): Issue | null {
  const { offset, length } = match;
  if (!isCount(offset) || !isCount(length) || offset + length > textLength) return null;
  const replacements = Array.isArray(match.replacements) ? match.replacements : [];
  return {
    offset,
    length,
    message: typeof match.message === 'string' ? match.message : '',
    short: typeof match.shortMessage === 'string' ? match.shortMessage : '',
    replacements: replacements
      .flatMap((r: unknown) => (r && typeof (r as { value?: unknown }).value === 'string' ? [(r as { value: string }).value] : []))
      .slice(0, MAX_REPLACEMENTS),
    ruleId: typeof match.rule?.id === 'string' ? match.rule.id : '',
    kind: issueKind(match.rule),
  };
}

function checkForm(text: string, language: string): string {
  const { ltUser, ltKey } = getAppSettings();
  const form = new URLSearchParams({ text, language, level: 'picky' });
  if (ltUser.trim() && ltKey.trim()) {
    form.set('username', ltUser.trim());
    form.set('apiKey', ltKey.trim());
  }
  return form.toString();
}

function parseMatches(body: string): WireMatch[] {
  let answer: unknown;
  try {
    answer = JSON.parse(body);
  } catch {
    throw new Error(translate('Risposta di LanguageTool non leggibile'));
  }
  const matches = (answer as { matches?: unknown } | null)?.matches;
  if (!Array.isArray(matches)) throw new Error(translate('Risposta di LanguageTool non leggibile'));
  return matches.filter((match): match is WireMatch => typeof match === 'object' && match !== null);
}

export async function languageToolCheck(text: string, lang: string): Promise<Issue[]> {
  const language = languageToolLocale(lang);
  if (!language || !text.trim()) return [];
  const endpoint = languageToolEndpoint(getAppSettings().ltServer);
  await waitForTurn();
  const response = await httpRequest(
    'POST',
    endpoint,
    { 'Content-Type': 'application/x-www-form-urlencoded', Accept: 'application/json' },
    checkForm(text, language),
  );
  if (response.status < 200 || response.status > 299) throw new Error(`LanguageTool ${response.status}`);
  const matches = parseMatches(response.body);
  await loadDictionaries(lang, 'spelling');
  const personal = new Set(getAppSettings().personalWords.map((word) => word.toLowerCase()));
  return matches
    .map((match) => toIssue(match, text.length))
    .filter((issue): issue is Issue => {
      if (!issue) return false;
      if (issue.kind !== 'spelling') return true;
      const word = text.slice(issue.offset, issue.offset + issue.length);
      return !personal.has(word.toLowerCase()) && !isKnownWord(word, lang);
    });
}

export type ProofreadMode = 'languagetool' | 'dictionaries';

/** Who checks a language under the `spellcheck` setting; null when nobody here does. */
export function proofreadMode(lang: string): ProofreadMode | null {
  const { spellcheck } = getAppSettings();
  if (spellcheck === 'languagetool' && languageToolLocale(lang)) return 'languagetool';
  if ((spellcheck === 'dictionaries' || spellcheck === 'languagetool') && hasHunspellDictionary(lang)) return 'dictionaries';
  return null;
}

// The four machine translation services, shaped after their documented APIs.
import { getAppSettings } from '../document/settings';
import { i18nMark } from '../i18n';
import { baseLanguage } from '../document/languageTag';
import { httpJson, httpRequest } from './http';
import { splitMarkup } from './markup';
import { TranslationError } from './translationError';

export type EngineId = 'deepl' | 'microsoft' | 'google' | 'mymemory';

export interface TranslationEngine {
  id: EngineId;
  label: string;
  available(): boolean;
  supports(from: string, to: string): Promise<boolean>;
  translate(texts: string[], from: string, to: string): Promise<string[]>;
}

/** Base addresses of the services (replaced by tests with loopback fakes). */
export const TRANSLATION_ENDPOINTS = {
  deeplFree: 'https://api-free.deepl.com',
  deeplPaid: 'https://api.deepl.com',
  microsoft: 'https://api.cognitive.microsofttranslator.com',
  google: 'https://translation.googleapis.com',
  mymemory: 'https://api.mymemory.translated.net',
};

const DEEPL_FREE_KEY_SUFFIX = ':fx';
const MYMEMORY_PIECE_LENGTH = 420;

const lower = (code: string) => code.toLowerCase();

function mapped(code: string, table: Record<string, string>, fallback: (code: string) => string): string {
  return table[lower(code)] ?? fallback(code);
}

/** An engine answered with fewer or more texts than it was given. */
function expectCount(texts: string[], count: number): string[] {
  if (texts.length !== count) throw new Error(i18nMark('Risposta incompleta del servizio di traduzione'));
  return texts;
}

// ---- DeepL ----

const deeplTarget = (code: string) =>
  mapped(code, { en: 'EN-GB', pt: 'PT-PT', 'pt-br': 'PT-BR', zh: 'ZH-HANS', 'zh-hant': 'ZH-HANT', no: 'NB', nn: 'NB' }, (c) =>
    baseLanguage(c).toUpperCase(),
  );
const deeplSource = (code: string) => baseLanguage(code).toUpperCase();

function deeplAccess() {
  const key = getAppSettings().deeplKey.trim();
  const base = key.endsWith(DEEPL_FREE_KEY_SUFFIX) ? TRANSLATION_ENDPOINTS.deeplFree : TRANSLATION_ENDPOINTS.deeplPaid;
  return { base, headers: { Authorization: `DeepL-Auth-Key ${key}` } };
}

let deeplTargets: Set<string> | null = null;

const deepl: TranslationEngine = {
  id: 'deepl',
  label: 'DeepL',
  available: () => getAppSettings().deeplKey.trim() !== '',
  async supports(_from, to) {
    if (!deeplTargets) {
      try {
        const { base, headers } = deeplAccess();
        const list = await httpJson<{ language: string }[]>('GET', `${base}/v2/languages?type=target`, headers);
        deeplTargets = new Set(list.map((entry) => entry.language.toUpperCase()));
      } catch {
        return false;
      }
    }
    return deeplTargets.has(deeplTarget(to)) || deeplTargets.has(baseLanguage(to).toUpperCase());
  },
  async translate(texts, from, to) {
    const { base, headers } = deeplAccess();
    const answer = await httpJson<{ translations?: { text: string }[] }>('POST', `${base}/v2/translate`, headers, {
      text: texts,
      source_lang: deeplSource(from),
      target_lang: deeplTarget(to),
      tag_handling: 'xml',
      formality: 'prefer_more',
    });
    return expectCount((answer.translations ?? []).map((t) => t.text), texts.length);
  },
};

// ---- Microsoft Translator ----

const microsoftCode = (code: string) =>
  mapped(code, { zh: 'zh-Hans', 'zh-hant': 'zh-Hant', 'pt-br': 'pt', pt: 'pt-pt', no: 'nb', nn: 'nb' }, baseLanguage);

let microsoftLanguages: Set<string> | null = null;

const microsoft: TranslationEngine = {
  id: 'microsoft',
  label: 'Microsoft Translator',
  available: () => getAppSettings().microsoftKey.trim() !== '',
  async supports(_from, to) {
    if (!microsoftLanguages) {
      try {
        const answer = await httpJson<{ translation: Record<string, unknown> }>(
          'GET',
          `${TRANSLATION_ENDPOINTS.microsoft}/languages?api-version=3.0&scope=translation`,
        );
        microsoftLanguages = new Set(Object.keys(answer.translation).map(lower));
      } catch {
        return true;
      }
    }
    return microsoftLanguages.has(lower(microsoftCode(to)));
  },
  async translate(texts, from, to) {
    const settings = getAppSettings();
    const query = `api-version=3.0&from=${encodeURIComponent(microsoftCode(from))}&to=${encodeURIComponent(microsoftCode(to))}&textType=html`;
    const answer = await httpJson<{ translations?: { text?: string }[] }[]>(
      'POST',
      `${TRANSLATION_ENDPOINTS.microsoft}/translate?${query}`,
      {
        'Ocp-Apim-Subscription-Key': settings.microsoftKey.trim(),
        'Ocp-Apim-Subscription-Region': settings.microsoftRegion.trim() || 'westeurope',
      },
      texts.map((text) => ({ Text: text })),
    );
    return expectCount(
      answer.map((entry) => entry.translations?.[0]?.text ?? ''),
      texts.length,
    );
  },
};

// ---- Google Cloud Translation ----

const googleCode = (code: string) => mapped(code, { zh: 'zh-CN', 'zh-hant': 'zh-TW', 'pt-br': 'pt' }, baseLanguage);

const google: TranslationEngine = {
  id: 'google',
  label: 'Google Cloud Translation',
  available: () => getAppSettings().googleKey.trim() !== '',
  supports: async () => true,
  async translate(texts, from, to) {
    const key = encodeURIComponent(getAppSettings().googleKey.trim());
    const answer = await httpJson<{ data?: { translations?: { translatedText: string }[] } }>(
      'POST',
      `${TRANSLATION_ENDPOINTS.google}/language/translate/v2?key=${key}`,
      {},
      { q: texts, source: googleCode(from), target: googleCode(to), format: 'html' },
    );
    return expectCount((answer.data?.translations ?? []).map((t) => t.translatedText), texts.length);
  },
};

// ---- MyMemory ----

let mymemoryBlockedUntil = 0;

/** Epoch milliseconds until which MyMemory's daily quota is used up; 0 when free. */
export function myMemoryBlockedUntil(): number {
  return mymemoryBlockedUntil;
}

/** When the daily quota named in MyMemory's text frees up: its hours and minutes, else one hour. */
export function mymemoryQuotaReset(text: string, now = Date.now()): number {
  const match = /(\d+)\s*HOURS?\s*(\d+)\s*MINUTES?/i.exec(text);
  if (!match) return now + 60 * 60_000;
  return now + (Number(match[1]) * 60 + Number(match[2]) + 1) * 60_000;
}

const mymemoryCode = (code: string) => mapped(code, { zh: 'zh-CN', 'zh-hant': 'zh-TW' }, (c) => c);

interface MyMemoryAnswer {
  quotaFinished?: boolean;
  responseStatus?: number | string;
  responseDetails?: string;
  responseData?: { translatedText?: string };
}

async function mymemoryPiece(piece: string, pair: string): Promise<string> {
  const email = getAppSettings().mymemoryEmail.trim();
  const url =
    `${TRANSLATION_ENDPOINTS.mymemory}/get?q=${encodeURIComponent(piece)}&langpair=${encodeURIComponent(pair)}` +
    (email ? `&de=${encodeURIComponent(email)}` : '');
  const response = await httpRequest('GET', url);
  let answer: MyMemoryAnswer;
  try {
    answer = JSON.parse(response.body) as MyMemoryAnswer;
  } catch {
    throw new Error(`HTTP ${response.status}: ${response.body.slice(0, 120)}`);
  }
  const translated = answer.responseData?.translatedText ?? '';
  const status = Number(answer.responseStatus);
  if (answer.quotaFinished || status === 429 || /YOU USED ALL AVAILABLE FREE TRANSLATIONS/i.test(translated)) {
    mymemoryBlockedUntil = mymemoryQuotaReset(answer.responseDetails || translated);
    throw new TranslationError(i18nMark('Limite giornaliero di MyMemory raggiunto'), 'quota', mymemoryBlockedUntil);
  }
  if (status !== 200) throw new Error(answer.responseDetails || `MyMemory ${answer.responseStatus}`);
  return translated;
}

const mymemory: TranslationEngine = {
  id: 'mymemory',
  label: 'MyMemory',
  available: () => Date.now() >= mymemoryBlockedUntil,
  supports: async () => true,
  async translate(texts, from, to) {
    const pair = `${mymemoryCode(from)}|${mymemoryCode(to)}`;
    const results: string[] = [];
    for (const text of texts) {
      const pieces: string[] = [];
      for (const piece of splitMarkup(text, MYMEMORY_PIECE_LENGTH)) pieces.push(await mymemoryPiece(piece, pair));
      results.push(pieces.join(' '));
    }
    return results;
  },
};

export const TRANSLATION_ENGINES: readonly TranslationEngine[] = [deepl, microsoft, google, mymemory];

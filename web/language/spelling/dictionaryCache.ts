// The dictionaries in memory: each loaded once, on first use for its language, and kept for the
// page's life. The list of dictionaries and their on/off state are the settings' `customDicts`.
import { getAppSettings, useAppSettings, type DictionaryInfo } from '../../document/settings';
import { HunspellSpeller } from './hunspell';
import { loadDictionaryPayload } from './payloads';
import { parseThesaurusEntries, type ThesaurusEntries } from './thesaurusEntries';
import { WordListSpeller } from './wordList';

export type Speller = HunspellSpeller | WordListSpeller;
export type DictionaryKind = 'spelling' | 'thesaurus';
export type LoadedDictionary = { kind: 'spelling'; speller: Speller } | { kind: 'thesaurus'; entries: ThesaurusEntries } | null;

const loadedDictionaries = new Map<string, LoadedDictionary>();
const loading = new Map<string, Promise<void>>();
let following = false;

/** Whether two language codes share their base language ("en-GB" serves "en" and "en_US"). */
export function sameBaseLanguage(a: string, b: string): boolean {
  const base = (code: string) => code.split(/[-_]/)[0].toLowerCase();
  return base(a) === base(b);
}

/** Whether a stored descriptor has what the cache needs; a damaged one is listed but never consulted. */
function isUsable(info: DictionaryInfo): boolean {
  return typeof info.lang === 'string' && (info.kind === 'spelling' || info.kind === 'thesaurus') && typeof info.format === 'string';
}

/** Drops what was loaded for dictionaries that are no longer in the settings. */
function followSettings(): void {
  if (following) return;
  following = true;
  useAppSettings.subscribe((state, previous) => {
    if (state.settings.customDicts === previous.settings.customDicts) return;
    const ids = new Set(state.settings.customDicts.map((info) => info.id));
    for (const id of loadedDictionaries.keys()) if (!ids.has(id)) forgetDictionary(id);
  });
}

/** Drops the loaded copy of a dictionary, so the next use reads it again. */
export function forgetDictionary(id: string): void {
  loadedDictionaries.delete(id);
  loading.delete(id);
}

export function enabledDictionaries(lang: string, kind: DictionaryKind): DictionaryInfo[] {
  return getAppSettings().customDicts.filter((info) => isUsable(info) && info.enabled !== false && info.kind === kind && sameBaseLanguage(String(info.lang), lang));
}

function fromPayload(info: DictionaryInfo, payload: Awaited<ReturnType<typeof loadDictionaryPayload>>): LoadedDictionary {
  if (!payload) return null;
  if (info.kind === 'thesaurus') return { kind: 'thesaurus', entries: parseThesaurusEntries('entries' in payload ? payload.entries : '') };
  if ('aff' in payload && 'dic' in payload) return { kind: 'spelling', speller: new HunspellSpeller(payload.aff, payload.dic) };
  return { kind: 'spelling', speller: new WordListSpeller('words' in payload ? payload.words : [], String(info.lang)) };
}

export function loadDictionary(info: DictionaryInfo): Promise<void> {
  followSettings();
  if (loadedDictionaries.has(info.id)) return Promise.resolve();
  const pending = loading.get(info.id);
  if (pending) return pending;
  const load = loadDictionaryPayload(info.id)
    .then((payload) => fromPayload(info, payload))
    .catch((error: unknown) => {
      console.error('dizionario', info.name, error);
      return null;
    })
    .then((loaded) => {
      // A dictionary removed or added again meanwhile keeps what its newer load finds.
      if (loading.get(info.id) === load) loadedDictionaries.set(info.id, loaded);
    })
    .finally(() => {
      if (loading.get(info.id) === load) loading.delete(info.id);
    });
  loading.set(info.id, load);
  return load;
}

export async function loadDictionaries(lang: string, kind: DictionaryKind): Promise<void> {
  await Promise.all(enabledDictionaries(lang, kind).map(loadDictionary));
}

/** What is loaded of the enabled dictionaries of a language and kind, with their descriptors. */
export function loadedFor(lang: string, kind: DictionaryKind): { info: DictionaryInfo; loaded: NonNullable<LoadedDictionary> }[] {
  return enabledDictionaries(lang, kind).flatMap((info) => {
    const loaded = loadedDictionaries.get(info.id);
    return loaded ? [{ info, loaded }] : [];
  });
}

export function spellersFor(lang: string): Speller[] {
  return loadedFor(lang, 'spelling').flatMap(({ loaded }) => (loaded.kind === 'spelling' ? [loaded.speller] : []));
}

export function hunspellSpellersFor(lang: string): HunspellSpeller[] {
  return spellersFor(lang).filter((speller): speller is HunspellSpeller => speller instanceof HunspellSpeller);
}

export function hasSpellingDictionaries(lang: string): boolean {
  return enabledDictionaries(lang, 'spelling').length > 0;
}

export function hasHunspellDictionary(lang: string): boolean {
  return enabledDictionaries(lang, 'spelling').some((info) => info.format === 'hunspell');
}

/** Whether a loaded speller of the language accepts the word, typographic apostrophes read as plain ones. */
export function isKnownWord(word: string, lang: string): boolean {
  const spellers = spellersFor(lang);
  const plain = word.replace(/’/g, "'");
  return spellers.some((speller) => speller.check(word) || speller.check(plain));
}

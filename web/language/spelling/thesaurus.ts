// Synonyms and antonyms of a word from the user's thesauri, for the writing assistant.
import { loadDictionaries, loadedFor, spellersFor } from './dictionaryCache';

export interface ThesaurusResult {
  synonyms: string[];
  antonyms: string[];
  idioms: string[];
  source: string;
}

const MAX_SYNONYMS = 40;
const MAX_ANTONYMS = 20;

/** The forms under which a word may stand in a thesaurus: as written, in lower case, and its roots. */
function keyForms(word: string, lang: string): string[] {
  let lower: string;
  try {
    lower = word.toLocaleLowerCase(lang);
  } catch {
    lower = word.toLowerCase();
  }
  const roots = spellersFor(lang).flatMap((speller) => speller.roots(lower));
  return [...new Set([word, lower, ...roots])];
}

export async function thesaurusLookup(word: string, lang: string): Promise<ThesaurusResult[]> {
  await loadDictionaries(lang, 'thesaurus');
  const thesauri = loadedFor(lang, 'thesaurus');
  if (thesauri.length === 0) return [];
  await loadDictionaries(lang, 'spelling');
  const keys = keyForms(word, lang);
  return thesauri.flatMap(({ info, loaded }) => {
    if (loaded.kind !== 'thesaurus') return [];
    const key = keys.find((candidate) => loaded.entries.has(candidate));
    const entry = key === undefined ? undefined : loaded.entries.get(key);
    return entry ? [{ synonyms: entry.syn.slice(0, MAX_SYNONYMS), antonyms: entry.ant.slice(0, MAX_ANTONYMS), idioms: [], source: String(info.name) }] : [];
  });
}

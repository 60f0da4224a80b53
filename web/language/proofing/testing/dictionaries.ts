// Dictionaries for the proofreading tests: descriptors in the settings, payloads behind the fake
// shell's dictionary store.
import type { AppSettings, DictionaryInfo } from '../../../document/settings';
import type { DictionaryPayload } from '../../spelling/payloads';
import { forgetDictionary } from '../../spelling/dictionaryCache';

/** A small Italian pair: enough words for the tests' sentences, and suggestions for "erore". */
export const SMALL_ITALIAN: DictionaryPayload = {
  aff: 'SET UTF-8\nTRY aeioulrnstcdmpgvbfhzq\n',
  dic: '16\nun\nuna\nerrore\ncasa\nparola\nscrivo\ntesto\nla\nnota\nbella\nè\nqui\nveloce\npiù\nmigliore\naltro\n',
};

export interface TestDictionary {
  info: DictionaryInfo;
  payload: DictionaryPayload;
}

export function testDictionary(id: string, lang: string, payload: DictionaryPayload): TestDictionary {
  forgetDictionary(id);
  const format = 'aff' in payload ? 'hunspell' : 'wordlist';
  return { info: { id, name: id, lang, kind: 'spelling', format, source: `${id}.dic`, count: 1, enabled: true, added: 0 }, payload };
}

/** The settings patch and the shell's answer to `dict_read` for these dictionaries. */
export function dictionaryShell(dictionaries: TestDictionary[]): {
  settings: Partial<AppSettings>;
  dictRead: (name: string, args: Record<string, unknown>) => unknown;
} {
  return {
    settings: { customDicts: dictionaries.map((d) => d.info) },
    dictRead: (name, args) => {
      if (name !== 'dict_read') return null;
      const found = dictionaries.find((d) => d.info.id === args.id);
      return found ? JSON.stringify(found.payload) : null;
    },
  };
}

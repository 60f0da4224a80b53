// Readers of the thesaurus files users bring: LibreOffice's MyThes .dat and hand-made synonym
// tables (.csv, .tsv, .txt, .json).
import { decodeDictionaryText, normalizeCharset } from './charsets';
import type { ThesaurusEntries, ThesaurusEntry } from './thesaurusEntries';

const GENERIC_NOTE = /\((generic term|hypernym|iperonimo|hyperonym|oberbegriff)\)/i;
const ANTONYM_NOTE =
  /\((antonym|antonyms|antonimo|antonimi|contrario|contrari|antónimo|antónimos|antonyme|antonymes|gegenwort|gegenteil|gegensatz|антоним|антонимы|ضد|反义词|反義語|対義語)\)/i;
const RELATED_NOTE = /\((similar term|related term)\)/i;
const TRAILING_NOTE = /\s*\([^()]*\)\s*$/;
const TABLE_HEADERS = ['word', 'parola', 'term', 'termine', 'lemma', 'wort', 'palabra', 'mot', 'слово', '词', '単語', 'كلمة'];

/** Adds words to an entry once each, never the head word itself. */
function addTo(entries: ThesaurusEntries, head: string, synonyms: string[], antonyms: string[]): void {
  const word = head.trim();
  if (!word) return;
  const entry: ThesaurusEntry = entries.get(word) ?? { syn: [], ant: [] };
  const add = (list: string[], items: string[]) => {
    for (const item of items.map((text) => text.trim())) if (item && item !== word && !list.includes(item)) list.push(item);
  };
  add(entry.syn, synonyms);
  add(entry.ant, antonyms);
  if (entry.syn.length || entry.ant.length) entries.set(word, entry);
}

export function parseMyThes(bytes: Uint8Array): ThesaurusEntries {
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, 40)).replace(/^\u00EF\u00BB\u00BF/, '');
  const named = normalizeCharset(head.split(/\r?\n/)[0] ?? '');
  const charset = isKnownCharset(named) ? named : 'utf-8';
  const lines = decodeDictionaryText(bytes, charset).split(/\r?\n/);
  const entries: ThesaurusEntries = new Map();
  for (let i = 1; i < lines.length; i++) {
    const header = /^([^|(][^|]*)\|(\d+)\s*$/.exec(lines[i]);
    if (!header) continue;
    const count = Number(header[2]);
    const synonyms: string[] = [];
    const related: string[] = [];
    const antonyms: string[] = [];
    for (const meaning of lines.slice(i + 1, i + 1 + count)) {
      const [partOfSpeech = '', ...terms] = meaning.split('|');
      // Some thesauri mark a whole meaning as opposite in its part-of-speech field.
      const opposite = ANTONYM_NOTE.test(partOfSpeech);
      for (const term of terms) {
        if (GENERIC_NOTE.test(term)) continue;
        const plain = term.replace(TRAILING_NOTE, '');
        if (opposite || ANTONYM_NOTE.test(term)) antonyms.push(plain);
        else if (RELATED_NOTE.test(term)) related.push(plain);
        else synonyms.push(plain);
      }
    }
    addTo(entries, header[1], [...synonyms, ...related], antonyms);
    i += count;
  }
  return entries;
}

function isKnownCharset(label: string): boolean {
  try {
    new TextDecoder(label);
    return true;
  } catch {
    return false;
  }
}

const unquote = (field: string): string => field.trim().replace(/^"(.*)"$/s, '$1').trim();
const splitList = (field: string | undefined): string[] => (field ?? '').split(/[|,]/).map(unquote).filter(Boolean);

function fromJson(entries: ThesaurusEntries, value: unknown, antonymsOnly: boolean): void {
  const strings = (list: unknown): string[] => (Array.isArray(list) ? list.filter((item): item is string => typeof item === 'string') : []);
  const put = (head: string, synonyms: string[], antonyms: string[]) =>
    antonymsOnly ? addTo(entries, head, [], [...synonyms, ...antonyms]) : addTo(entries, head, synonyms, antonyms);
  if (Array.isArray(value)) {
    for (const item of value) {
      if (typeof item !== 'object' || item === null) continue;
      const record = item as Record<string, unknown>;
      const head = typeof record.word === 'string' ? record.word : typeof record.term === 'string' ? record.term : '';
      put(head, strings(record.synonyms), strings(record.antonyms));
    }
  } else if (typeof value === 'object' && value !== null) {
    for (const [head, item] of Object.entries(value)) {
      if (Array.isArray(item)) put(head, strings(item), []);
      else if (typeof item === 'object' && item !== null) put(head, strings((item as Record<string, unknown>).synonyms), strings((item as Record<string, unknown>).antonyms));
    }
  }
}

export function parseThesaurusTable(name: string, text: string, antonymsOnly: boolean): ThesaurusEntries {
  const entries: ThesaurusEntries = new Map();
  if (name.toLowerCase().endsWith('.json')) {
    fromJson(entries, JSON.parse(text), antonymsOnly);
    return entries;
  }
  const put = (head: string, synonyms: string[], antonyms: string[]) =>
    antonymsOnly ? addTo(entries, head, [], [...synonyms, ...antonyms]) : addTo(entries, head, synonyms, antonyms);
  let firstColumnLine = true;
  for (const raw of text.split(/\r?\n/)) {
    const line = raw.trim();
    if (!line || line.startsWith('#') || line.startsWith('//')) continue;
    if (line.includes('=>')) {
      const [left, right] = line.split('=>');
      for (const head of splitList(left)) put(head, splitList(right), []);
    } else if (line.includes('\t') || line.includes(';')) {
      const [word = '', synonyms, antonyms] = line.split(line.includes('\t') ? '\t' : ';').map(unquote);
      const isHeader = firstColumnLine && TABLE_HEADERS.includes(word.toLowerCase());
      firstColumnLine = false;
      if (!isHeader) put(word, splitList(synonyms), splitList(antonyms));
    } else {
      const words = splitList(line);
      for (const head of words) put(head, words, []);
    }
  }
  return entries;
}

// Repetition analysis over the text maps of a document: words used too often or too close
// together, and sentences that repeat or nearly repeat one another.
import { dictionaryTokens } from '../spelling/dictionaryCheck';
import { textRange, type TextMap } from './textSpan';

// Never counted: the function words of the languages most theses are written in.
export const REPETITION_STOP_WORDS: ReadonlySet<string> = new Set(
  (
    'il lo la i gli le un uno una di a da in con su per tra fra del dello della dei degli delle al allo alla ai agli alle dal dalla dai ' +
    'nel nella nei negli sul sulla che chi cui non più come anche se ma però quando mentre dove perché così ciò questo questa questi ' +
    'queste quello quella quelli quelle suo sua sue loro mio mia nostro vostro essere avere sono stato stata viene sia the an of to on ' +
    'for with and or but not as at by from into than then that this these those which who whom whose what when where why how it its is ' +
    'are was were be been being has have had do does did will would can could should may might must about over under also such their ' +
    'there here your our his her them they we you he she der die das den dem des ein eine einen einem einer eines und oder aber nicht ' +
    'auch als wie wenn weil dass doch noch schon nur auf aus bei mit nach seit von vor zu zur zum im am ist sind war waren sein haben ' +
    'hat sich man es dies diese dieser dieses für durch über unter el los las unos unas de en por para y o pero no que quien cual donde ' +
    'cuando porque más este esta estos estas ese esa eso aquel sus mi tu nuestro vuestro ser estar son fue era han ha hay les une des du ' +
    'à au aux et ou mais ne pas qui dont où comme quand parce plus ce cette ces sa ses leur nos vos est sont été être avoir avec dans ' +
    'sur pour par sans sous и в во не на с со что как а то по из у за от до но или же бы это этот эта эти тот для о об при над под про ' +
    'между быть есть был была были я ты он она мы вы они их его ее'
  ).split(' '),
);

const SEGMENTED = ['zh', 'ja', 'ko', 'th', 'lo', 'km', 'my'];
const ALL_OCCURRENCES = 5;
const PAIR_DISTANCE = 40;
const CLUSTER_DISTANCE = 60;
const CLUSTER_SIZE = 3;
const MIN_SENTENCE_WORDS = 5;
const MAX_SENTENCES = 500;
const SIMILARITY = 0.6;
const SENTENCE_CUT = /[.!?…。！？]+[\s"»”’)]*/gu;

export interface RepetitionMark {
  from: number;
  to: number;
  kind: 'word' | 'phrase';
  key: string;
  surface: string;
  count: number;
}

export interface CountedWord {
  key: string;
  index: number;
  from: number;
  to: number;
  surface: string;
}

export interface DocumentSentence {
  words: Set<string>;
  range: { from: number; to: number } | null;
  surface: string;
}

export const repetitionKey = (word: string): string => word.toLowerCase().replace(/’/g, "'");

function isSegmented(lang: string): boolean {
  return SEGMENTED.includes(lang.split(/[-_]/)[0].toLowerCase()) && typeof Intl.Segmenter === 'function';
}

const isDigit = (char: string | undefined) => char !== undefined && char >= '0' && char <= '9';

function isCountedRun(text: string, word: string, key: string, offset: number): boolean {
  if (key.length < 4 || REPETITION_STOP_WORDS.has(key) || isDigit(text[offset - 1]) || isDigit(text[offset + word.length])) return false;
  return !(word.length > 1 && word === word.toUpperCase() && word !== key);
}

/** The counted words of the document, with one running word index over all its paragraphs. */
export function repetitionTokens(maps: TextMap[], lang: string): CountedWord[] {
  const segmented = isSegmented(lang);
  const counted: CountedWord[] = [];
  let index = 0;
  for (const map of maps) {
    for (const { word, offset } of dictionaryTokens(map.text, lang)) {
      const current = index++;
      const key = repetitionKey(word);
      const counts = segmented ? word.length >= 2 : isCountedRun(map.text, word, key, offset);
      const range = counts ? textRange(map, offset, word.length) : null;
      if (range) counted.push({ key, index: current, ...range, surface: word });
    }
  }
  return counted;
}

/** Which occurrences of one key are flagged, by their word indexes in order. */
function flaggedOccurrences(indexes: number[]): Set<number> {
  if (indexes.length >= ALL_OCCURRENCES) return new Set(indexes.keys());
  const flagged = new Set<number>();
  indexes.forEach((index, i) => {
    if (i > 0 && index - indexes[i - 1] <= PAIR_DISTANCE) flagged.add(i - 1).add(i);
    let end = i;
    while (end + 1 < indexes.length && indexes[end + 1] - index <= CLUSTER_DISTANCE) end++;
    if (end - i + 1 >= CLUSTER_SIZE) for (let k = i; k <= end; k++) flagged.add(k);
  });
  return flagged;
}

export function wordRepetitions(words: CountedWord[]): RepetitionMark[] {
  const byKey = new Map<string, CountedWord[]>();
  for (const word of words) {
    const occurrences = byKey.get(word.key);
    if (occurrences) occurrences.push(word);
    else byKey.set(word.key, [word]);
  }
  const marks: RepetitionMark[] = [];
  for (const [key, occurrences] of byKey) {
    if (occurrences.length < 2) continue;
    for (const i of flaggedOccurrences(occurrences.map((o) => o.index))) {
      const { from, to, surface } = occurrences[i];
      marks.push({ from, to, kind: 'word', key, surface, count: occurrences.length });
    }
  }
  return marks.sort((a, b) => a.from - b.from);
}

function sentenceWords(text: string, lang: string): Set<string> {
  if (isSegmented(lang)) {
    return new Set(dictionaryTokens(text, lang).map((t) => t.word).filter((word) => word.length >= 2));
  }
  return new Set(
    dictionaryTokens(text, lang)
      .map((t) => repetitionKey(t.word))
      .filter((word) => word.length >= 3 && !REPETITION_STOP_WORDS.has(word)),
  );
}

/** The sentences of five or more content words, paragraph after paragraph. */
export function documentSentences(maps: TextMap[], lang: string): DocumentSentence[] {
  const sentences: DocumentSentence[] = [];
  for (const map of maps) {
    const cuts = [...map.text.matchAll(SENTENCE_CUT)].map((m) => m.index + m[0].length);
    let start = 0;
    for (const end of [...cuts, map.text.length]) {
      const raw = map.text.slice(start, end);
      const lead = raw.length - raw.trimStart().length;
      const surface = raw.trim();
      if (surface) {
        const words = sentenceWords(surface, lang);
        if (words.size >= MIN_SENTENCE_WORDS) sentences.push({ words, range: textRange(map, start + lead, surface.length), surface });
      }
      start = end;
    }
  }
  return sentences;
}

/** Each sentence's words as small integers, so that a pair is compared by array lookups. */
function wordIds(sentences: DocumentSentence[]): number[][] {
  const ids = new Map<string, number>();
  return sentences.map(({ words }) => [...words].map((word) => ids.get(word) ?? ids.set(word, ids.size).get(word)!));
}

export function similarSentences(sentences: DocumentSentence[]): RepetitionMark[] {
  const compared = sentences.slice(0, MAX_SENTENCES);
  const ids = wordIds(compared);
  const marked = new Uint8Array(ids.reduce((most, list) => Math.max(most, ...list, 0), 0) + 1);
  const group = new Map<number, number>();
  for (let i = 0; i < compared.length; i++) {
    const a = ids[i];
    for (const id of a) marked[id] = 1;
    for (let j = i + 1; j < compared.length; j++) {
      const b = ids[j];
      if (Math.abs(a.length - b.length) > a.length) continue;
      let shared = 0;
      for (const id of b) shared += marked[id];
      if (shared / (a.length + b.length - shared) < SIMILARITY) continue;
      if (!group.has(i)) group.set(i, i);
      if (!group.has(j)) group.set(j, group.get(i) as number);
    }
    for (const id of a) marked[id] = 0;
  }
  const sizes = new Map<number, number>();
  for (const g of group.values()) sizes.set(g, (sizes.get(g) ?? 0) + 1);
  return [...group].flatMap(([i, g]) => {
    const { range, surface } = compared[i];
    return range ? [{ ...range, kind: 'phrase' as const, key: `p${g}`, surface, count: sizes.get(g) as number }] : [];
  });
}

/** Every repetition mark of a document, words and sentences. */
export function repetitionMarks(maps: TextMap[], lang: string): RepetitionMark[] {
  return [...wordRepetitions(repetitionTokens(maps, lang)), ...similarSentences(documentSentences(maps, lang))];
}

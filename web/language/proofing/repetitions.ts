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

/** One text block's counted words and sentences, with word indexes and ranges counted from the block's start. */
interface BlockRepetitions {
  tokenCount: number;
  words: CountedWord[];
  sentences: DocumentSentence[];
}

const fromBlockStart = (map: TextMap, range: { from: number; to: number } | null) =>
  range && { from: range.from - map.from, to: range.to - map.from };

function blockWords(map: TextMap, lang: string, segmented: boolean): Pick<BlockRepetitions, 'tokenCount' | 'words'> {
  const tokens = dictionaryTokens(map.text, lang);
  const words: CountedWord[] = [];
  tokens.forEach(({ word, offset }, index) => {
    const key = repetitionKey(word);
    const counts = segmented ? word.length >= 2 : isCountedRun(map.text, word, key, offset);
    const range = counts ? fromBlockStart(map, textRange(map, offset, word.length)) : null;
    if (range) words.push({ key, index, ...range, surface: word });
  });
  return { tokenCount: tokens.length, words };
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

/** The block's sentences of five or more content words. */
function blockSentences(map: TextMap, lang: string): DocumentSentence[] {
  const sentences: DocumentSentence[] = [];
  const cuts = [...map.text.matchAll(SENTENCE_CUT)].map((m) => m.index + m[0].length);
  let start = 0;
  for (const end of [...cuts, map.text.length]) {
    const raw = map.text.slice(start, end);
    const lead = raw.length - raw.trimStart().length;
    const surface = raw.trim();
    if (surface) {
      const words = sentenceWords(surface, lang);
      if (words.size >= MIN_SENTENCE_WORDS) sentences.push({ words, range: fromBlockStart(map, textRange(map, start + lead, surface.length)), surface });
    }
    start = end;
  }
  return sentences;
}

function blockRepetitions(map: TextMap, lang: string): BlockRepetitions {
  return { ...blockWords(map, lang, isSegmented(lang)), sentences: blockSentences(map, lang) };
}

/** The blocks' words in document positions, with one running word index over all of them. */
function placedWords(maps: TextMap[], blocks: BlockRepetitions[]): CountedWord[] {
  const placed: CountedWord[] = [];
  let first = 0;
  blocks.forEach(({ tokenCount, words }, i) => {
    const at = maps[i].from;
    for (const { key, index, from, to, surface } of words) placed.push({ key, index: first + index, from: at + from, to: at + to, surface });
    first += tokenCount;
  });
  return placed;
}

function placedSentences(maps: TextMap[], blocks: BlockRepetitions[]): DocumentSentence[] {
  return blocks.flatMap(({ sentences }, i) => {
    const at = maps[i].from;
    return sentences.map(({ range, ...sentence }) => ({ ...sentence, range: range && { from: at + range.from, to: at + range.to } }));
  });
}

/** The counted words of the document, with one running word index over all its paragraphs. */
export function repetitionTokens(maps: TextMap[], lang: string): CountedWord[] {
  return placedWords(maps, maps.map((map) => blockRepetitions(map, lang)));
}

/** The sentences of five or more content words, paragraph after paragraph. */
export function documentSentences(maps: TextMap[], lang: string): DocumentSentence[] {
  return placedSentences(maps, maps.map((map) => blockRepetitions(map, lang)));
}

/** Which of fewer than five occurrences of one key lie close enough to be flagged, by their word indexes in order. */
function closeOccurrences(indexes: number[]): Set<number> {
  const flagged = new Set<number>();
  indexes.forEach((index, i) => {
    if (i > 0 && index - indexes[i - 1] <= PAIR_DISTANCE) flagged.add(i - 1).add(i);
    let end = i;
    while (end + 1 < indexes.length && indexes[end + 1] - index <= CLUSTER_DISTANCE) end++;
    if (end - i + 1 >= CLUSTER_SIZE) for (let k = i; k <= end; k++) flagged.add(k);
  });
  return flagged;
}

/** The marks of the words used too often or too close together, in document order. */
export function wordRepetitions(words: CountedWord[]): RepetitionMark[] {
  const byKey = new Map<string, number[]>();
  words.forEach((word, i) => {
    const places = byKey.get(word.key);
    if (places) places.push(i);
    else byKey.set(word.key, [i]);
  });
  const counts = new Int32Array(words.length);
  for (const places of byKey.values()) {
    if (places.length >= ALL_OCCURRENCES) for (const place of places) counts[place] = places.length;
    else if (places.length > 1) for (const k of closeOccurrences(places.map((i) => words[i].index))) counts[places[k]] = places.length;
  }
  const marks: RepetitionMark[] = [];
  words.forEach(({ from, to, key, surface }, i) => {
    if (counts[i] > 0) marks.push({ from, to, kind: 'word', key, surface, count: counts[i] });
  });
  return marks;
}

/** A sentence of the latest pass: its words as small integers, and the sentences it nearly repeats. */
interface SentenceSlot {
  words: Int32Array;
  similar: Set<number>;
}

/**
 * The near-duplicate pairs among the sentences of the latest pass, known by their word sets: the
 * analysis of an unchanged paragraph keeps its sets, so a pass compares only the sentences that
 * are new, each against all the others.
 */
export class SimilarSentencePairs {
  private readonly wordIds = new Map<string, number>();
  private readonly slotIds = new Map<Set<string>, number>();
  private readonly slots: (SentenceSlot | undefined)[] = [];
  private readonly freeIds: number[] = [];
  private marked = new Uint8Array(64);

  /** Brings the pairs to these sentences, forgetting the ones that are gone; answers each one's slot. */
  update(sentences: Set<string>[]): number[] {
    const present = new Set(sentences);
    for (const [words, id] of this.slotIds) {
      if (present.has(words)) continue;
      for (const other of this.slots[id]!.similar) this.slots[other]!.similar.delete(id);
      this.slots[id] = undefined;
      this.slotIds.delete(words);
      this.freeIds.push(id);
    }
    return sentences.map((words) => this.slotIds.get(words) ?? this.add(words));
  }

  /** The sentences one of the latest pass nearly repeats, itself left out. */
  similarTo(id: number): ReadonlySet<number> {
    return this.slots[id]!.similar;
  }

  get size(): number {
    return this.slots.length;
  }

  private add(words: Set<string>): number {
    const ids = Int32Array.from(words, (word) => this.wordIds.get(word) ?? this.wordIds.set(word, this.wordIds.size).get(word)!);
    if (this.marked.length < this.wordIds.size) this.marked = new Uint8Array(this.wordIds.size * 2);
    const slot: SentenceSlot = { words: ids, similar: new Set() };
    const id = this.freeIds.pop() ?? this.slots.length;
    for (const word of ids) this.marked[word] = 1;
    this.slots.forEach((other, otherId) => {
      if (other && this.nearlyRepeats(ids.length, other.words)) {
        slot.similar.add(otherId);
        other.similar.add(id);
      }
    });
    for (const word of ids) this.marked[word] = 0;
    this.slots[id] = slot;
    this.slotIds.set(words, id);
    return id;
  }

  /** Whether the marked words and these share at least 60 % of their union. */
  private nearlyRepeats(size: number, words: Int32Array): boolean {
    // Past twice the other's size, the share cannot reach 60 %.
    if (Math.max(size, words.length) > 2 * Math.min(size, words.length)) return false;
    let shared = 0;
    for (const word of words) shared += this.marked[word];
    return shared / (size + words.length - shared) >= SIMILARITY;
  }
}

export function similarSentences(sentences: DocumentSentence[], pairs = new SimilarSentencePairs()): RepetitionMark[] {
  const compared = sentences.slice(0, MAX_SENTENCES);
  const ids = pairs.update(compared.map((sentence) => sentence.words));
  const place = new Int32Array(pairs.size);
  ids.forEach((id, i) => (place[id] = i));
  // A sentence joins the group of the first earlier sentence it nearly repeats, or starts a group of its own.
  const group = new Int32Array(compared.length).fill(-1);
  ids.forEach((id, i) => {
    let earliest = i;
    for (const other of pairs.similarTo(id)) earliest = Math.min(earliest, place[other]);
    if (earliest < i) group[i] = group[earliest];
    else if (pairs.similarTo(id).size > 0) group[i] = i;
  });
  const sizes = new Map<number, number>();
  for (const g of group) if (g !== -1) sizes.set(g, (sizes.get(g) ?? 0) + 1);
  return compared.flatMap(({ range, surface }, i) =>
    range && group[i] !== -1 ? [{ ...range, kind: 'phrase' as const, key: `p${group[i]}`, surface, count: sizes.get(group[i]) as number }] : [],
  );
}

function marksOf(maps: TextMap[], blocks: BlockRepetitions[], pairs?: SimilarSentencePairs): RepetitionMark[] {
  return wordRepetitions(placedWords(maps, blocks)).concat(similarSentences(placedSentences(maps, blocks), pairs));
}

/** Every repetition mark of a document, words and sentences. */
export function repetitionMarks(maps: TextMap[], lang: string): RepetitionMark[] {
  return marksOf(maps, maps.map((map) => blockRepetitions(map, lang)));
}

/** Where a block's characters stand relative to its start: its text alone does not tell where its inline nodes are. */
function blockLayout(map: TextMap): string {
  let layout = '';
  let expected = map.from;
  for (let i = 0; i < map.positions.length; i++) {
    const at = map.positions[i];
    if (at === null) layout += `${i}n`;
    else if (at !== expected) layout += `${i}@${at - map.from}`;
    if (at !== null) expected = at + 1;
  }
  return layout;
}

/**
 * The repetition marks of a document that changes between passes: each pass analyses only the
 * blocks whose text changed and compares only the new sentences, and gives the marks a whole
 * analysis would.
 */
export function repetitionAnalyser(): (maps: TextMap[], lang: string) => RepetitionMark[] {
  // By layout and text; a list, since a block that stands twice is analysed twice (its sentences are two sentences).
  let known = new Map<string, BlockRepetitions[]>();
  const pairs = new SimilarSentencePairs();
  return (maps, lang) => {
    const current = new Map<string, BlockRepetitions[]>();
    const blocks = maps.map((map) => {
      const key = `${lang}|${blockLayout(map)}|${map.text}`;
      const block = known.get(key)?.pop() ?? blockRepetitions(map, lang);
      (current.get(key) ?? current.set(key, []).get(key)!).push(block);
      return block;
    });
    known = current;
    return marksOf(maps, blocks, pairs);
  };
}

// Cutting a text into the sentences read aloud one at a time, long ones into breathable pieces.

export interface TextRange {
  start: number;
  end: number;
}

const LONG_SENTENCE = 300;
const PIECE_LENGTH = 120;
const PAUSE_MARKS = new Set([',', ';', ':', '，', '、', '；']);
const RULE_SENTENCE = /[^.!?…。！？]+[.!?…。！？]*\s*/g;

const segmenters = new Map<string, Intl.Segmenter | null>();

function segmenterFor(language: string): Intl.Segmenter | null {
  if (!segmenters.has(language)) {
    let made: Intl.Segmenter | null = null;
    try {
      made = typeof Intl.Segmenter === 'function' ? new Intl.Segmenter(language, { granularity: 'sentence' }) : null;
    } catch {
      made = null;
    }
    segmenters.set(language, made);
  }
  return segmenters.get(language) ?? null;
}

function ruleSentences(text: string): TextRange[] {
  return [...text.matchAll(RULE_SENTENCE)].map((match) => ({ start: match.index, end: match.index + match[0].length }));
}

function wholeSentences(text: string, language: string): TextRange[] {
  const segmenter = segmenterFor(language);
  if (segmenter) {
    try {
      return [...segmenter.segment(text)].map((part) => ({ start: part.index, end: part.index + part.segment.length }));
    } catch {
      // the rule below
    }
  }
  return ruleSentences(text);
}

/** A sentence over 300 characters cut after a pause mark once its current piece passes 120. */
function cutLong(text: string, sentence: TextRange): TextRange[] {
  if (sentence.end - sentence.start <= LONG_SENTENCE) return [sentence];
  const pieces: TextRange[] = [];
  let start = sentence.start;
  for (let i = sentence.start; i < sentence.end; i++) {
    if (PAUSE_MARKS.has(text[i]) && i + 1 - start > PIECE_LENGTH) {
      pieces.push({ start, end: i + 1 });
      start = i + 1;
    }
  }
  if (start < sentence.end) pieces.push({ start, end: sentence.end });
  return pieces;
}

export function splitSentences(text: string, language: string): TextRange[] {
  return wholeSentences(text, language).flatMap((sentence) => cutLong(text, sentence));
}

/** Where a reading goes after an item: a pending skip of −1 goes back one (the first restarts), +1 ends on the last. */
export function nextSentenceIndex(index: number, skip: number, total: number): number {
  if (skip === 0) return index + 1;
  return Math.min(total - 1, Math.max(-1, index + skip - 1)) + 1;
}

// Words and sentences at an offset of a paragraph's text, for the assistant and the study aids.

const SENTENCE_ENDS = '.!?…。！？';
const SEGMENTED_SCRIPT = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Thai}\p{Script=Lao}\p{Script=Khmer}\p{Script=Myanmar}]/u;
const WORD_CHAR = /[\p{L}\p{M}\p{N}'’-]/u;

export function isSentenceEnd(character: string): boolean {
  return character.length > 0 && SENTENCE_ENDS.includes(character);
}

export function wordAt(text: string, offset: number, lang = 'it'): { start: number; end: number; word: string } | null {
  let start = Math.min(Math.max(offset, 0), text.length);
  let end = start;
  while (start > 0 && WORD_CHAR.test(text[start - 1])) start--;
  while (end < text.length && WORD_CHAR.test(text[end])) end++;
  const run = text.slice(start, end);
  if (SEGMENTED_SCRIPT.test(run) && typeof Intl.Segmenter === 'function') {
    const inside = Math.min(Math.max(offset - start, 0), Math.max(run.length - 1, 0));
    const segment = [...new Intl.Segmenter(lang, { granularity: 'word' }).segment(run)].find(
      (s) => s.index <= inside && inside < s.index + s.segment.length,
    );
    if (!segment?.isWordLike) return null;
    return { start: start + segment.index, end: start + segment.index + segment.segment.length, word: segment.segment };
  }
  const word = run.replace(/^['’-]+|['’-]+$/g, '');
  return word ? { start, end, word } : null;
}

export function sentenceAt(text: string, offset: number): { start: number; end: number; sentence: string } {
  const at = Math.min(Math.max(offset, 0), text.length);
  let start = at;
  while (start > 0 && !isSentenceEnd(text[start - 1])) start--;
  while (start < text.length && /\s/.test(text[start])) start++;
  let end = Math.max(at, start);
  while (end < text.length && !isSentenceEnd(text[end])) end++;
  while (end < text.length && isSentenceEnd(text[end])) end++;
  return { start, end, sentence: text.slice(start, end).trim() };
}

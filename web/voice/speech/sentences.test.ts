import { describe, expect, it } from 'vitest';
import { nextSentenceIndex, splitSentences } from './sentences';

const pieces = (text: string, language = 'it') => splitSentences(text, language).map(({ start, end }) => text.slice(start, end));

describe('splitSentences', () => {
  it.each([
    ['Prima frase. Seconda frase! Terza?', 'it', ['Prima frase. ', 'Seconda frase! ', 'Terza?']],
    ['Senza punto finale', 'it', ['Senza punto finale']],
    ['第一句。第二句！', 'zh', ['第一句。', '第二句！']],
  ])('%s', (text, language, expected) => {
    expect(pieces(text, language)).toEqual(expected);
  });

  it('cuts a sentence of 700 characters after commas, in pieces of just over 120', () => {
    const clause = `${'parola '.repeat(5)}breve`;
    const sentence = `${Array.from({ length: 20 }, () => clause).join(', ')}.`;
    expect(sentence.length).toBeGreaterThan(700);
    const cut = pieces(sentence);
    expect(cut.join('')).toBe(sentence);
    for (const piece of cut.slice(0, -1)) {
      expect(piece.endsWith(',')).toBe(true);
      expect(piece.length).toBeGreaterThan(120);
      expect(piece.length).toBeLessThan(120 + clause.length + 3);
    }
  });

  it('leaves a sentence of 300 characters whole', () => {
    const sentence = `${'a, '.repeat(99)}b.`;
    expect(sentence.length).toBeLessThanOrEqual(300);
    expect(pieces(sentence)).toEqual([sentence]);
  });
});

describe('the position after a sentence', () => {
  it.each([
    ['no skip moves on', 2, 0, 5, 3],
    ['back on the first restarts it', 0, -1, 5, 0],
    ['back in the middle', 3, -1, 5, 2],
    ['forward in the middle', 1, 1, 5, 2],
    ['forward on the last ends', 4, 1, 5, 5],
  ])('%s', (_, index, skip, total, next) => {
    expect(nextSentenceIndex(index, skip, total)).toBe(next);
  });
});

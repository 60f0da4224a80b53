import { describe, expect, it } from 'vitest';
import { isSentenceEnd, sentenceAt, wordAt } from './sentences';

describe('the word at an offset', () => {
  it.each([
    ['Il metodo funziona.', 5, 'metodo', 3],
    ['Il metodo funziona.', 3, 'metodo', 3],
    ['Il metodo funziona.', 9, 'metodo', 3],
    ["dell'analisi critica", 2, "dell'analisi", 0],
    ['«-parola’» e altro', 4, 'parola', 1],
    ['Il 2024 fu lungo', 4, '2024', 3],
    ['Un  doppio', 3, null, null],
    ['مرحبا بالعالم', 2, 'مرحبا', 0],
    ['ciao 😀 mondo', 6, null, null],
  ])('in %j at %i is %j', (text, offset, word, start) => {
    const found = wordAt(text, offset);
    expect(found ? [found.word, found.start] : [null, null]).toEqual([word, start]);
  });

  it('segments a run of Han characters into words', () => {
    const found = wordAt('我们研究数据', 3, 'zh');
    expect(found?.word.length).toBeGreaterThan(0);
    expect('我们研究数据'.slice(found!.start, found!.end)).toBe(found!.word);
  });
});

describe('the sentence at an offset', () => {
  it.each([
    ['Prima frase. Seconda frase! Terza', 15, 'Seconda frase!'],
    ['Prima frase. Seconda frase! Terza', 0, 'Prima frase.'],
    ['Prima frase. Seconda frase! Terza', 30, 'Terza'],
    ['Prima frase. Seconda frase! Terza', 99, 'Terza'],
    ['Davvero?!  Sì.', 3, 'Davvero?!'],
    ['Fine…   ', 8, ''],
    ['一句话。第二句话。', 5, '第二句话。'],
  ])('in %j at %i is %j', (text, offset, sentence) => {
    expect(sentenceAt(text, offset).sentence).toBe(sentence);
  });

  it.each([['.', true], ['…', true], ['。', true], ['！', true], [',', false], ['', false], [';', false]])('%j ends a sentence: %s', (character, ends) => {
    expect(isSentenceEnd(character)).toBe(ends);
  });
});

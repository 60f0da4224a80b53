import { describe, expect, it } from 'vitest';
import { dictionaryTokens, shouldCheckToken } from './dictionaryCheck';

describe('tokens of the dictionary check', () => {
  it.each([
    ['it', "L’amico dell'anno, ben-essere e x", ['L’amico', "dell'anno", 'ben-essere', 'e', 'x']],
    ['ar', 'مرحبا بالعالم', ['مرحبا', 'بالعالم']],
    ['ja', '東京に行きます', ['東京', 'に', '行き', 'ます']],
  ])('%s', (lang, text, words) => {
    expect(dictionaryTokens(text, lang).map((token) => token.word)).toEqual(words);
  });

  it.each([
    ['a', 'a', false],
    ['NATO', 'la NATO e', false],
    ['www', 'vai su www.esempio.it', false],
    ['esempio', 'vai su www.esempio.it', false],
    ['posta', 'scrivi a posta@esempio.it', false],
    ['casa', 'la casa è bella', true],
  ])('%s in "%s" is checked: %s', (word, text, checked) => {
    expect(shouldCheckToken(text, { word, offset: text.indexOf(word) })).toBe(checked);
  });
});

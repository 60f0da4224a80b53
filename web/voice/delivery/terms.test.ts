import { describe, expect, it } from 'vitest';
import { countTerms, FILLER_WORDS, fillerPrimer, HEDGE_WORDS, quoteTerm } from './terms';

describe('countTerms', () => {
  it.each([
    ['both apostrophes of "un po’"', 'È un po’ lungo, un po\' noioso.', HEDGE_WORDS.it, 'it', [{ term: 'un po’', n: 1 }, { term: "un po'", n: 1 }]],
    ['"non sono sicuro" once, not also as "non so"', 'Non sono sicuro, non so.', HEDGE_WORDS.it, 'it', [{ term: 'non sono sicuro', n: 1 }, { term: 'non so', n: 1 }]],
    ['whole words only', 'Ehmm, la tipografia è ecco... ECCO', FILLER_WORDS.it, 'it', [{ term: 'ecco', n: 2 }, { term: 'ehmm', n: 1 }]],
    ['the most frequent first', 'um, like, um, I mean, um', FILLER_WORDS.en, 'en', [{ term: 'um', n: 3 }, { term: 'i mean', n: 1 }, { term: 'like', n: 1 }]],
    ['capitals lower-cased in the language’s own way', 'I THINK so', HEDGE_WORDS.en, 'en', [{ term: 'i think', n: 1 }]],
    ['Chinese inside a sentence, without spaces', '我觉得这个结果可能不确定', HEDGE_WORDS.zh, 'zh', [{ term: '我觉得', n: 1 }, { term: '不确定', n: 1 }, { term: '可能', n: 1 }]],
    ['a language without lists', 'ehm ehm', [], 'ko', []],
  ])('%s', (_, text, terms, language, counts) => {
    expect(countTerms(text, terms, language)).toEqual(counts);
  });
});

describe('quoteTerm and fillerPrimer', () => {
  it.each([
    ['en', '“ehm”'], ['zh', '“ehm”'], ['ja', '「ehm」'], ['de', '„ehm“'], ['it', '«ehm»'], ['ar', '«ehm»'],
  ])('%s quotes as %s', (language, quoted) => {
    expect(quoteTerm('ehm', language)).toBe(quoted);
  });

  it.each([
    ['it-IT', 'ehm… ehmm, eh, ehh, uhm…'],
    ['de', 'äh… ähm, öhm, hm, also…'],
    ['ko', 'um… umm, uh, uhh, er…'],
  ])('%s primes with %s', (language, primer) => {
    expect(fillerPrimer(language)).toBe(primer);
  });
});

import { describe, expect, it } from 'vitest';
import { seededRandom } from './testing/seededRandom';
import { scanWords } from './wordScan';

// The word count as it was first written with regular expressions: the walk must count exactly as it does.
const WORD = /[\p{L}\p{N}][\p{L}\p{N}\p{M}'’-]*/gu;
const CJK = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u;
const CJK_ALL = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/gu;

function countMatches(text: string, pattern: RegExp): number {
  let n = 0;
  pattern.lastIndex = 0;
  while (pattern.exec(text) !== null) n++;
  return n;
}

function regexWords(text: string): number {
  if (!CJK.test(text)) return countMatches(text, WORD);
  const characters = countMatches(text, CJK_ALL);
  return characters + countMatches(text.replace(CJK_ALL, ' '), WORD);
}

/** Letter runs: a letter, then letters, apostrophes and hyphens. */
const regexRuns = (text: string): string[] => text.match(/\p{L}[\p{L}'’-]*/gu) ?? [];

function walkedRuns(text: string): { words: number; runs: string[]; hashes: Map<string, number> } {
  const runs: string[] = [];
  const hashes = new Map<string, number>();
  const words = scanWords(text, (into, scanned, start, end, hash) => {
    const run = scanned.slice(start, end);
    into.push(run);
    if (hashes.has(run) && hashes.get(run) !== hash) throw new Error(`«${run}» hashed two ways`);
    hashes.set(run, hash);
  }, runs);
  return { words, runs, hashes };
}

const hard = [
  '',
  ' \n\t\u00a0\u2003 ',
  'una due tre',
  'caf\u0301e \u0301accento e\u0301 ca\u0300\u0301t \u0301\u0301', // marks continue a word but start none
  'नमस्ते किताब', // Indic vowel signs and the virama are marks inside the word
  'abc123def 2026 ١٢٣ ४२ ² ½ Ⅻ 3-4 4’5', // digits of every kind start and continue words
  "l’università dell'ateneo e-mail -x x- 'quoted' ’tis -- ''", // joiners inside, never at the start
  'a–b a‐b a—b a_b a.b', // other dashes and punctuation break words
  '漢字かなカナ and 漢a字 a漢 ｶﾀｶﾅ', // each ideograph is a word and a break
  'ラーメン 日々 〇〇 ⺀ ゛か\u3099 ㋐ 🈀', // marks, signs and symbols of the three scripts, and the common ones beside them
  '漢-a 漢\u0301 a\u0301漢 x’漢’y',
  '𝐀𝐁 😀 𠀀x 𝟎𝟏 𐌰𐌱 a😀b 👍🏽 e\ufe0f', // outside the basic plane
  '\uD800 lone \uDC00 high a\uD800b \uDC00\uD800 x\uDBFF', // lone halves of a pair
  'ǅemal İSTANBUL ΟΔΟΣ ᾈ ǈ',
];

describe('scanWords', () => {
  it.each(hard)('counts %j as the regular expressions do', (text) => {
    expect(scanWords(text)).toBe(regexWords(text));
  });

  it.each(hard)('hands on the letter runs of %j in order, one hash per run', (text) => {
    const walked = walkedRuns(text);
    expect(walked.runs).toEqual(regexRuns(text));
    expect(walked.words).toBe(regexWords(text));
  });

  // Texts drawn from the same kinds of characters, mixed at random under a fixed seed.
  const pieces = [
    'a', 'Z', 'è', 'ß', 'Ω', 'ж', 'ك', 'क', 'ǅ', '\u0301', '\u0300', '\u093f', '\u094d', '\ufe0f',
    '0', '7', '١', '४', '²', '½', 'Ⅻ', "'", '’', '-', '‐', '–', '_', '.', ',', ' ', ' ', ' ', '\n', '\t', '\u00a0',
    '漢', '字', 'か', 'カ', 'ｶ', 'ー', '々', '〇', '⺀', '\u3099', '゛', '㋐', '🈀',
    '𝐀', '😀', '𠀀', '𝟎', '𐌰', '🏽', '\u200d', '\uD800', '\uDBFF', '\uDC00', '\uDFFF',
  ];

  it('counts and runs like the regular expressions over thousands of random texts', () => {
    const random = seededRandom(20260101);
    for (let n = 0; n < 5000; n++) {
      const length = Math.floor(random() * 40);
      let text = '';
      for (let i = 0; i < length; i++) text += pieces[Math.floor(random() * pieces.length)];
      const walked = walkedRuns(text);
      if (walked.words !== regexWords(text)) expect.fail(`${JSON.stringify(text)}: ${walked.words} words, ${regexWords(text)} expected`);
      expect(walked.runs, JSON.stringify(text)).toEqual(regexRuns(text));
    }
  });
});

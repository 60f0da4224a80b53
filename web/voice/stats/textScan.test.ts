import { describe, expect, it } from 'vitest';
import { countWords } from '../../document/text';
import { newRunTally, scanText } from './textScan';

const tricky = [
  '',
  'una due tre',
  'abc123def 2026 -x x- l’università dell\'ateneo',
  'caf\u0301e \u0301accento e\u0301 ca\u0300\u0301t', // marks continue a word but start none
  '漢字かなカナ and 漢a字', // each ideograph is a word and a break
  '𝐀𝐁 😀 𠀀x \uD800 lone \uDC00 high', // outside the basic plane, and lone halves
  'ǅemal İSTANBUL ΟΔΟΣ ١٢٣ ४२ नमस्ते',
  '\n\t  --\'’ ...',
];

describe('scanText', () => {
  it.each(tricky)('counts the words of %j as countWords does', (text) => {
    expect(scanText(text, newRunTally())).toBe(countWords(text));
  });

  it('tallies letter runs as written, in order of first appearance, across texts', () => {
    const tally = newRunTally();
    scanText('Uno due-tre uno; l’uno abc1def', tally);
    scanText('due-tre Uno', tally);
    expect(tally.runs.map((run, i) => [run, tally.counts[i]])).toEqual([
      ['Uno', 2], ['due-tre', 2], ['uno', 1], ['l’uno', 1], ['abc', 1], ['def', 1],
    ]);
  });

  it('keeps thousands of distinct runs apart as its table grows', () => {
    const letter = (n: number) => String.fromCharCode(97 + (n % 26));
    const words = Array.from({ length: 5000 }, (_, i) => `w${letter(i)}${letter(Math.floor(i / 26))}${letter(Math.floor(i / 676))}`);
    const tally = newRunTally();
    scanText([...words, ...words].join(' '), tally);
    expect(tally.runs).toEqual(words);
    expect(new Set(tally.counts)).toEqual(new Set([2]));
  });
});

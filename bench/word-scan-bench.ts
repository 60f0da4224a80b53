// The word count as one character walk against the regular-expression version it replaced, and the
// statistics scan built on that walk against the walk of its own it had before, over the plain text
// of the generated thesis and over the same text with Chinese and Japanese words mixed in (the old
// count took a second road there), as ratios in one run: rounds of the two alternate, so a busy
// moment of the machine falls on both, and the median ratio of the rounds is given with its range.
// Old and new must give the same count for every chapter, and the same tally of letter runs.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/word-scan-bench.ts'))"
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { countWords, docText } from '../web/document/text';
import { newRunTally, scanText } from '../web/voice/stats/textScan';
import { generatedThesis, timed } from './generated-thesis';

const ROUNDS = 15;
const RUNS = 10;
/** The last commit with the regular-expression word count and the statistics scan's own walk. */
const REFERENCE_COMMIT = 'f31f695';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

/** A module as the reference commit had it, loaded from beside the current one so its imports resolve. */
async function reference<T>(file: string): Promise<T> {
  const copy = path.join(root, file.replace(/\.ts$/, '.reference.ts'));
  try {
    fs.writeFileSync(copy, execFileSync('git', ['-C', root, 'show', `${REFERENCE_COMMIT}:${file}`]));
    return (await import(/* @vite-ignore */ copy)) as T;
  } finally {
    fs.rmSync(copy, { force: true });
  }
}

const IDEOGRAPHIC = ['論文', 'ひらがな', 'カタカナ', '漢字と', '研究'];
/** Every tenth word followed by a Chinese or Japanese one. */
const mixed = (text: string): string => {
  let n = 0;
  return text.replace(/ /g, () => (++n % 10 === 0 ? ` ${IDEOGRAPHIC[n % IDEOGRAPHIC.length]} ` : ' '));
};

const project = generatedThesis();
const latin = project.chapters.map((chapter) => `${chapter.title}\n${docText(chapter.content)}`);
const corpora = { 'thesis text': latin, 'with Chinese and Japanese words': latin.map(mixed) };
const earlierCount = (await reference<{ countWords: typeof countWords }>('web/document/text.ts')).countWords;
const earlierScan = (await reference<{ scanText: typeof scanText }>('web/voice/stats/textScan.ts')).scanText;

const median = (values: readonly number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values: readonly number[], digits: number, unit: string): string =>
  `median ${median(values).toFixed(digits)}${unit} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;

/** The tally of every chapter's letter runs, with the words the scan counted. */
function tallied(scan: typeof scanText, texts: readonly string[]): string {
  const tally = newRunTally();
  const words = texts.map((text) => scan(text, tally));
  return JSON.stringify([words, tally.runs, tally.counts, tally.hashes]);
}

let sink = 0;
/** Rounds of the earlier and the current pass in turn: each round's ratio is to the earlier pass beside it. */
function compare(label: string, earlier: () => void, current: () => void): void {
  const before: number[] = [], now: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    before.push(timed(RUNS, earlier));
    now.push(timed(RUNS, current));
  }
  console.log(`  ${label}: now ${spread(now, 2, ' ms')}, before ${spread(before, 2, ' ms')}; now / before ${spread(now.map((ms, i) => ms / before[i]), 2, '×')}`);
}

for (const [name, texts] of Object.entries(corpora)) {
  let words = 0;
  for (const text of texts) {
    const [ours, theirs] = [countWords(text), earlierCount(text)];
    if (ours !== theirs) throw new Error(`${name}: ${ours} words where ${REFERENCE_COMMIT} counts ${theirs}`);
    words += ours;
  }
  if (tallied(scanText, texts) !== tallied(earlierScan, texts)) throw new Error(`${name}: the letter runs differ from ${REFERENCE_COMMIT}'s`);
  console.log(`${name}: ${words} words, counted and tallied as ${REFERENCE_COMMIT} does; ${ROUNDS} rounds`);
  const countPass = (count: typeof countWords) => () => {
    for (const text of texts) sink += count(text);
  };
  const scanPass = (scan: typeof scanText) => () => {
    const tally = newRunTally();
    for (const text of texts) sink += scan(text, tally);
  };
  compare('countWords, walk against regular expressions', countPass(earlierCount), countPass(countWords));
  compare('statistics scan, shared walk against its own', scanPass(earlierScan), scanPass(scanText));
}
if (sink === 0) throw new Error('empty thesis');

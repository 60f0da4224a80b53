// Foundations of the page estimate over a 300-page thesis's worth of text, one run each.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/pagination-base-bench.ts'))"
import { decodeClasses, decodeFaces, decodePairs, decodeTenths, decodeWidths } from '../web/pagination/metrics/encoding';
import { FONT_TABLES } from '../web/pagination/metrics/fontTables';
import type { FontRequest } from '../web/pagination/metrics/measurer';
import { createTableMeasurer } from '../web/pagination/metrics/tableMeasurer';
import { fillerWords } from './filler.mjs';

const WORDS = 100_000;
const WORDS_PER_PARAGRAPH = 60;
const FOOTNOTE_EVERY = 8;

// ---- Font metrics: (a) decoding every table, cold; (b) measuring every run --------------------

function decodeAllTables(): number {
  let values = 0;
  for (const record of FONT_TABLES.widths) {
    for (const style of ['regular', 'bold', 'italic', 'boldItalic'] as const) {
      const text = record[style];
      if (text) values += decodeWidths(text).widths.length;
    }
  }
  for (const styles of Object.values(FONT_TABLES.secondRanges)) {
    for (const strings of Object.values(styles)) values += decodeTenths(strings.widths).length + decodeFaces(strings.fonts).length;
  }
  for (const styles of Object.values(FONT_TABLES.kerning)) {
    for (const strings of Object.values(styles)) {
      values += decodeClasses(strings.first).length + decodeClasses(strings.second).length + decodePairs(strings.pairs).size;
    }
  }
  return values;
}

const decodeStart = performance.now();
const decodedValues = decodeAllTables();
const decodeCold = performance.now() - decodeStart;

// The thesis's runs: body paragraphs in Calibri 11, headings in bold, notes at 9 points.
const sentence = fillerWords(1);
const runs: [string, FontRequest][] = [];
for (let words = 0, i = 0; words < WORDS; words += WORDS_PER_PARAGRAPH, i++) {
  if (i % 12 === 0) runs.push([sentence(4), { font: 'Calibri', size: 14, bold: true }]);
  runs.push([sentence(WORDS_PER_PARAGRAPH), { font: 'Calibri', size: 11, kerning: 8 }]);
  if (i % FOOTNOTE_EVERY === 0) runs.push([sentence(12), { font: 'Calibri', size: 9 }]);
}

function timed(work: () => number): { ms: number; result: number } {
  work(); // warm-up
  const start = performance.now();
  const result = work();
  return { ms: performance.now() - start, result };
}

const measurer = createTableMeasurer(FONT_TABLES);
const measured = timed(() => runs.reduce((sum, [text, request]) => sum + measurer.measureWidth(text, request), 0));

// Baseline: summing per-character widths from a plain map, with no kerning or fallbacks.
const plain = new Map<string, number>();
for (const [text] of runs) for (const ch of text) if (!plain.has(ch)) plain.set(ch, measurer.measureWidth(ch, { font: 'Calibri', size: 1 }));
const baseline = timed(() => runs.reduce((sum, [text, request]) => {
  let width = 0;
  for (const ch of text) width += plain.get(ch)!;
  return sum + width * (request.size ?? 10);
}, 0));

console.log(`font tables: ${decodedValues} values decoded`);
console.log(`(a) decoding all tables, cold:               ${decodeCold.toFixed(2)} ms   (aim ≤ 30 ms)`);
console.log(`(b) measuring ${runs.length} runs with the tables:    ${measured.ms.toFixed(2)} ms   (aim ≤ 150 ms)`);
console.log(`    per-character sums from a plain map:     ${baseline.ms.toFixed(2)} ms`);
console.log(`    tables / plain map: ${(measured.ms / baseline.ms).toFixed(2)}`);

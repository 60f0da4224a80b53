// The foundations of page-number estimation on a 300-page thesis: each figure is timed in one run
// and given as a ratio against a baseline measured in the same run. One section per figure:
// (a) decoding the width tables cold, (b) measuring every run, (c) reading the document model
// from a package and from the Word writer's document object.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/pagination-base-bench.ts'))"
// The thesis is the generated 300-page Word file of the import benchmark, with a footnote per page.
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { openPackage } from '../web/pagination/model/package';
import { partsFromPackage } from '../web/pagination/model/parts';
import { readDocumentModel } from '../web/pagination/model/readModel';
import { partsFromWriter } from '../web/pagination/model/writerParts';
import { buildDocxDocument } from '../web/export/docx/build';
import { attachWriterPasses, registerWriterPass } from '../web/export/docx/writerPasses';
import { generatedThesis } from './generated-thesis';
import { makeDocx, PAGES } from './import-files.mjs';
import { decodeClasses, decodeFaces, decodePairs, decodeTenths, decodeWidths } from '../web/pagination/metrics/encoding';
import { FONT_TABLES } from '../web/pagination/metrics/fontTables';
import type { FontRequest } from '../web/pagination/metrics/measurer';
import { createTableMeasurer } from '../web/pagination/metrics/tableMeasurer';
import { fillerWords } from './filler.mjs';

const RUNS = 5;

// The baseline's libraries live with the front end; Node loads them from there.
const fromWeb = createRequire(new URL('../web/package.json', import.meta.url));
const nativeImport = new Function('url', 'return import(url)') as (url: string) => Promise<unknown>;
const load = (name: string) => nativeImport(pathToFileURL(fromWeb.resolve(name)).href);
const { default: JSZip } = (await load('jszip')) as { default: typeof import('jszip') };
const { xml2js } = (await load('xml-js')) as typeof import('xml-js');
const { Packer } = (await load('docx')) as typeof import('docx');
type IXmlableObject = import('docx').IXmlableObject;

/** Median seconds of a few runs after a warm-up. */
async function timed(work: () => unknown): Promise<number> {
  await work();
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await work();
    times.push((performance.now() - start) / 1000);
  }
  return times.sort((a, b) => a - b)[Math.floor(RUNS / 2)];
}

function report(figure: string, seconds: number, aimSeconds: number, baseline: { name: string; seconds: number }) {
  const ratio = seconds / baseline.seconds;
  console.log(`${figure}: ${(seconds * 1000).toFixed(0)} ms (aim ${aimSeconds * 1000} ms), ${ratio.toFixed(2)}× ${baseline.name}`);
}

const docx = await makeDocx();
console.log(`Thesis of ${PAGES} pages, ${(docx.length / 1024).toFixed(0)} KiB`);

/* (c) Reading the model from the package */
const bareParse = await timed(async () => {
  const zip = await JSZip.loadAsync(docx);
  for (const entry of Object.values(zip.files)) {
    if (/\.(xml|rels)$/.test(entry.name)) xml2js(await entry.async('string'), { compact: false, captureSpacesBetweenElements: true });
  }
});
const fromPackage = await timed(async () => readDocumentModel(partsFromPackage(await openPackage(docx)), { guess: true }));
report('(c) model from the package', fromPackage, 0.6, { name: 'parsing with JSZip and xml-js alone', seconds: bareParse });

/* (c) Reading the model from the writer's document object: the generated thesis as the Word
   export builds it, read while its body is serialised (the tree is made once, outside the timing). */
const writerDocument = buildDocxDocument(generatedThesis(), { images: new Map(), qr: new Map() });
attachWriterPasses(writerDocument);
let writerBody: IXmlableObject | undefined;
const removePass = registerWriterPass((tree, context) => {
  if (context.part === 'body') writerBody = tree;
  return tree;
});
const writerPackage = new Uint8Array(await Packer.toArrayBuffer(writerDocument));
removePass();
const writerBareParse = await timed(async () => {
  const zip = await JSZip.loadAsync(writerPackage);
  for (const entry of Object.values(zip.files)) {
    if (/\.(xml|rels)$/.test(entry.name)) xml2js(await entry.async('string'), { compact: false, captureSpacesBetweenElements: true });
  }
});
const fromObject = await timed(() => readDocumentModel(partsFromWriter(writerBody!, writerDocument), { guess: true }));
const fromWriterPackage = await timed(async () => readDocumentModel(partsFromPackage(await openPackage(writerPackage)), { guess: true }));
console.log(`The generated thesis as the Word export writes it, ${(writerPackage.length / 1024).toFixed(0)} KiB`);
report('(c) model from the document object', fromObject, 0.3, { name: 'parsing its package with JSZip and xml-js alone', seconds: writerBareParse });
report('(c) model from its package', fromWriterPackage, 0.6, { name: 'parsing its package with JSZip and xml-js alone', seconds: writerBareParse });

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

function timedSync(work: () => number): { ms: number; result: number } {
  work(); // warm-up
  const start = performance.now();
  const result = work();
  return { ms: performance.now() - start, result };
}

const measurer = createTableMeasurer(FONT_TABLES);
const measured = timedSync(() => runs.reduce((sum, [text, request]) => sum + measurer.measureWidth(text, request), 0));

// Baseline: summing per-character widths from a plain map, with no kerning or fallbacks.
const plain = new Map<string, number>();
for (const [text] of runs) for (const ch of text) if (!plain.has(ch)) plain.set(ch, measurer.measureWidth(ch, { font: 'Calibri', size: 1 }));
const baseline = timedSync(() => runs.reduce((sum, [text, request]) => {
  let width = 0;
  for (const ch of text) width += plain.get(ch)!;
  return sum + width * (request.size ?? 10);
}, 0));

console.log(`font tables: ${decodedValues} values decoded`);
console.log(`(a) decoding all tables, cold:               ${decodeCold.toFixed(2)} ms   (aim ≤ 30 ms)`);
console.log(`(b) measuring ${runs.length} runs with the tables:    ${measured.ms.toFixed(2)} ms   (aim ≤ 150 ms)`);
console.log(`    per-character sums from a plain map:     ${baseline.ms.toFixed(2)} ms`);
console.log(`    tables / plain map: ${(measured.ms / baseline.ms).toFixed(2)}`);

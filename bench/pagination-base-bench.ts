// The foundations of page-number estimation on a 300-page thesis: each figure is timed in one run
// and given as a ratio against a baseline measured in the same run. One section per figure:
// (a) decoding the width tables cold, (b) measuring every run, (c) reading the document model.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/pagination-base-bench.ts'))"
// The thesis is the generated 300-page Word file of the import benchmark, with a footnote per page.
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { openPackage } from '../web/pagination/model/package';
import { partsFromPackage } from '../web/pagination/model/parts';
import { readDocumentModel } from '../web/pagination/model/readModel';
import { makeDocx, PAGES } from './import-files.mjs';

const RUNS = 5;

// The baseline's libraries live with the front end; Node loads them from there.
const fromWeb = createRequire(new URL('../web/package.json', import.meta.url));
const nativeImport = new Function('url', 'return import(url)') as (url: string) => Promise<unknown>;
const load = (name: string) => nativeImport(pathToFileURL(fromWeb.resolve(name)).href);
const { default: JSZip } = (await load('jszip')) as { default: typeof import('jszip') };
const { xml2js } = (await load('xml-js')) as typeof import('xml-js');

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

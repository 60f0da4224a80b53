// A Word bomb (1.26 GB of zeros in 1.3 MB) described five ways: time until it is refused and
// how far the process grows meanwhile, beside importing a real 300-page document.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/import-bomb-bench.ts'))"
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { makeDocx } from './import-files.mjs';

const fromWeb = createRequire(new URL('../web/package.json', import.meta.url));
const nativeImport = new Function('url', 'return import(url)') as (url: string) => Promise<unknown>;
const { JSDOM } = (await nativeImport(pathToFileURL(fromWeb.resolve('jsdom')).href)) as typeof import('jsdom');
const { window } = new JSDOM('');
Object.assign(globalThis, { DOMParser: window.DOMParser, Node: window.Node, NodeFilter: window.NodeFilter, document: window.document });

const { importDocument } = await import('../web/editor/import/importDocument');
const { zipBomb } = await import('../web/editor/import/test-support');
type BombShape = import('../web/editor/import/test-support').BombShape;

/** Seconds and the largest growth of the resident set (MB) while `run` works. */
async function measured(run: () => Promise<unknown>): Promise<{ seconds: number; growthMb: number }> {
  const baseline = process.memoryUsage().rss;
  let peak = baseline;
  const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 2);
  const start = performance.now();
  await run().catch(() => undefined);
  const seconds = (performance.now() - start) / 1000;
  clearInterval(sampler);
  peak = Math.max(peak, process.memoryUsage().rss);
  return { seconds, growthMb: (peak - baseline) / 2 ** 20 };
}

const docx = await makeDocx();
const real = await measured(() => importDocument('tesi.docx', docx));
console.log(`real document (${(docx.length / 1024).toFixed(0)} KiB): imported in ${real.seconds.toFixed(2)} s, grew ${real.growthMb.toFixed(0)} MB`);

const shapes: BombShape[] = ['honest', 'understated', 'no entries counted', 'zip64', 'zip64 markers alone'];
for (const shape of shapes) {
  const bomb = zipBomb(shape, 1260);
  const refused = await measured(() => importDocument('bomba.docx', bomb));
  console.log(
    `bomb, directory ${shape}: refused in ${(refused.seconds / real.seconds).toFixed(3)}× the real import's time, ` +
      `grew ${(refused.growthMb / Math.max(1, real.growthMb)).toFixed(2)}× its memory`,
  );
}

// ODT and EPUB of the generated 300-page thesis with 40 distinct photographs, one of them in
// three figures, beside the HTML export of the same thesis measured in the same run; the EPUB's
// size beside the sum of its distinct pictures; and what dominates: the distinct pictures zipped
// alone at the deflate levels JSZip offers, stored by it and by the packages' own writer, and the
// EPUB's parse of the rendered page (here in jsdom, which stands in for the page's own parser and
// is slower than it). The three
// exports again in Chromium, where the EPUB writer parses with the page's own parser.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/office-bench.ts'))"
import { createRequire } from 'node:module';
import type { DocNode, Project } from '../web/document/project';
import { renderContext, renderThesisHtml } from '../web/export/html';
import { exportHtml } from '../web/export/htmlExport';
import { toXhtml } from '../web/export/epub/toXhtml';
import { exportOdt } from '../web/export/odt';
import { exportEpub } from '../web/export/epub';
import { writeZip } from '../web/export/zipWriter';
import { rgbPng } from '../web/export/testing/png';
import { readByHeader } from '../web/export/testing/pictureReaders';
import { bundleForPage } from '../web/tests/browser/page-bundle.mjs';
import { generatedThesis } from './generated-thesis';
import { inChromiumPage } from './in-chromium';

const PICTURES = 40;
const RUNS = 3;

const webRequire = createRequire(new URL('../web/package.json', import.meta.url));
const JSZip = webRequire('jszip');
// The EPUB writer parses HTML as the page does; jsdom stands in for the page here. Without a page
// the writers read no pictures, so they are read by their headers, as the page keeps a PNG.
const { JSDOM } = webRequire('jsdom');
const { window } = new JSDOM('');
Object.assign(globalThis, { DOMParser: window.DOMParser, XMLSerializer: window.XMLSerializer });

// A photograph stands in as 320 × 240 pixels of noise: it compresses no better than a JPEG.
function noisePng(seed: number): string {
  let state = Math.imul(seed, 2654435761);
  const next = () => (state = (Math.imul(state, 1103515245) + 12345) >>> 0) >>> 24;
  return `data:image/png;base64,${Buffer.from(rgbPng(320, 240, () => [next(), next(), next()])).toString('base64')}`;
}

const pictures = Array.from({ length: PICTURES }, (_, i) => noisePng(i + 1));
const pictureBytes = pictures.reduce((sum, src) => sum + Buffer.from(src.split(',')[1], 'base64').length, 0);

function withPictures(project: Project): Project {
  const sources = [...pictures, pictures[0], pictures[0]];
  const every = Math.floor(project.chapters.length * 10 / sources.length);
  let placed = 0;
  const chapters = project.chapters.map((chapter, c) => {
    const blocks = [...chapter.content.content!];
    for (let slot = 0; slot < 10; slot++) {
      const n = c * 10 + slot;
      if (n % every !== 0 || placed >= sources.length) continue;
      const node: DocNode = { type: 'figure', attrs: { id: `fig${placed}`, imageId: null, src: sources[placed], caption: `Foto ${placed}`, width: 80 } };
      blocks.splice(Math.floor((blocks.length * slot) / 10), 0, node);
      placed++;
    }
    return { ...chapter, content: { ...chapter.content, content: blocks } };
  });
  return { ...project, chapters };
}

async function timedAsync(runs: number, work: () => Promise<unknown>): Promise<number> {
  await work();
  const start = performance.now();
  for (let i = 0; i < runs; i++) await work();
  return (performance.now() - start) / runs;
}

// The pictures alone in a ZIP, each entry with the given JSZip options.
function zipPictures(options: object): () => Promise<unknown> {
  const bytes = pictures.map((src) => Buffer.from(src.split(',')[1], 'base64'));
  return () => {
    const zip = new JSZip();
    bytes.forEach((data, i) => zip.file(`img-${i}.png`, data, { createFolders: false, ...options }));
    return zip.generateAsync({ type: 'uint8array' });
  };
}

// The same runs in the page: the bundle's exports are window.ScriptorOffice.
const IN_PAGE = `
  const { exportHtml, exportOdt, exportEpub } = window.ScriptorOffice;
  const timed = async (work) => {
    await work();
    const start = performance.now();
    for (let i = 0; i < ${RUNS}; i++) await work();
    return (performance.now() - start) / ${RUNS};
  };
  return {
    html: await timed(async () => exportHtml(window.benchThesis)),
    odt: await timed(() => exportOdt(window.benchThesis)),
    // A page set from a string is no secure context: it has no random UUIDs.
    epub: await timed(() => exportEpub(window.benchThesis, { uuid: '123e4567-e89b-42d3-a456-426614174000' })),
  };
`;

async function inChromium(thesis: Project): Promise<{ html: number; odt: number; epub: number }> {
  const script = await bundleForPage('tests/browser/office-entry.ts', 'ScriptorOffice');
  return inChromiumPage(script, thesis, IN_PAGE);
}

const project = withPictures(generatedThesis());
const html = await timedAsync(RUNS, async () => exportHtml(project));
const odt = await timedAsync(RUNS, () => exportOdt(project, { readPicture: readByHeader }));
const epub = await timedAsync(RUNS, () => exportEpub(project, { readPicture: readByHeader }));
const epubSize = (await exportEpub(project, { readPicture: readByHeader })).length;
const webPage = renderThesisHtml(renderContext(project, 'web'), { toc: false, tocPages: false });
const parse = await timedAsync(RUNS, async () => toXhtml(webPage, () => undefined));
const zipped = {
  'deflated, level 6 (JSZip\'s default)': await timedAsync(RUNS, zipPictures({ compression: 'DEFLATE' })),
  'deflated, level 1': await timedAsync(RUNS, zipPictures({ compression: 'DEFLATE', compressionOptions: { level: 1 } })),
  'stored': await timedAsync(RUNS, zipPictures({ compression: 'STORE' })),
  'stored by the packages\' own writer': await timedAsync(RUNS, () =>
    writeZip(pictures.map((src, i) => ({ path: `img-${i}.png`, data: Buffer.from(src.split(',')[1], 'base64'), deflate: false })))),
};
const chromium = await inChromium(project);
const ratio = (ms: number, baseline = html) => `${ms.toFixed(0).padStart(5)} ms   ratio ${(ms / baseline).toFixed(2)}`;

console.log(`thesis: ${project.chapters.length} chapters, ${PICTURES} distinct pictures (${(pictureBytes / 1e6).toFixed(1)} MB), one in three figures`);
console.log(`exportHtml (baseline): ${html.toFixed(0)} ms`);
console.log(`exportOdt:  ${ratio(odt)}   (aim ≤ 3)`);
console.log(`exportEpub: ${ratio(epub)}   (jsdom parses the page here; the aim holds in Chromium)`);
console.log(`in Chromium: exportHtml (baseline) ${chromium.html.toFixed(0)} ms`);
console.log(`  exportOdt:  ${ratio(chromium.odt, chromium.html)}`);
console.log(`  exportEpub: ${ratio(chromium.epub, chromium.html)}   (aim ≤ 3)`);
console.log(`EPUB size / distinct pictures: ${(epubSize / pictureBytes).toFixed(3)}   (aim ≤ 1.1)`);
console.log('what dominates:');
const parts: [string, number][] = [
  ...Object.entries(zipped).map(([name, ms]): [string, number] => [`the distinct pictures zipped alone, ${name}`, ms]),
  ['the EPUB\'s parse of the web page (jsdom)', parse],
];
for (const [name, ms] of parts) console.log(`  ${name.padEnd(72)} ${ratio(ms)}`);

// The print preview of generated theses of about 100 and 300 pages in the real WebKitGTK window:
// the time from "Anteprima e stampa" to the first page on screen and to the ready status, and the
// longest gap between two frames meanwhile. The preview opens once the freshly opened thesis has
// settled: the work a thesis starts as it opens is not the preview's.
// Baselines in the same run: the 100-page thesis (aim: 300/100 <= 3.5), and the same print
// document paginated by the same code outside the dialog, in the window and in Chromium.
// Needs the built application and an X display. Run from the repository root:
//   bench/desktop.sh print-preview-bench.ts
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Project } from '../web/document/project';
import { serializeProject } from '../web/document/thesisFormat';
import { startApp } from '../tests/desktop/harness.mjs';
import { bundleForPage } from '../web/tests/browser/page-bundle.mjs';
import { generatedThesis, WORDS } from './generated-thesis';
import { inChromiumPage } from './in-chromium';

interface Figures {
  ms: number;
  /** From the start to the first frame that shows a laid-out page. */
  firstPageMs: number;
  longestGapMs: number;
  pages: number;
}

const SIZES = [
  { name: '100 pages', words: Math.round(WORDS / 3) },
  { name: '300 pages', words: WORDS },
];
const LONGEST_RUN_MS = 600_000;

// Frames are counted from the start until `ready()` holds; the page's body of an async function.
const timedUntil = (start: string, ready: string) => `
  let longest = 0;
  let last = performance.now();
  let running = true;
  let firstPage = 0;
  const frame = (now) => {
    longest = Math.max(longest, now - last);
    last = now;
    if (!firstPage && document.querySelector('.pagedjs_page')) firstPage = now;
    if (running) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const begun = performance.now();
  const pages = await (async () => { ${start} })().then(async (result) => {
    for (;;) {
      const value = ${ready};
      if (value) return value;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  });
  running = false;
  const end = performance.now();
  return { ms: end - begun, firstPageMs: (firstPage || end) - begun, longestGapMs: Math.max(longest, end - last), pages };
`;

// Resolves once two seconds have passed without a frame later than 100 ms (at most a minute).
const SETTLED = `
  const begun = performance.now();
  let quietSince = begun;
  let last = begun;
  await new Promise((resolve) => {
    const frame = (now) => {
      if (now - last > 100) quietSince = now;
      last = now;
      if (now - quietSince >= 2000 || now - begun > 60000) resolve();
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
`;

const OPEN_PREVIEW = timedUntil(
  `window.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));
   for (;;) {
     const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Anteprima e stampa');
     if (button) return button.click();
     await new Promise((resolve) => setTimeout(resolve, 20));
   }`,
  `Number(/^(\\d+) pagine · /.exec(document.querySelector('.print-status')?.textContent ?? '')?.[1] ?? 0)`,
);

const PAGINATE_ONLY = timedUntil(
  `const { printDocument, paginate } = window.ScriptorPrint;
   const host = document.createElement('div');
   document.body.append(host);
   const { html, css } = printDocument(window.benchThesis, 'it');
   window.benchPages = await paginate(html, css, host).done;`,
  'window.benchPages',
);

async function inWindow(project: Project, folder: string, script: string): Promise<{ preview: Figures; paginated: Figures }> {
  const file = path.join(folder, 'bench.scriptor');
  await writeFile(file, serializeProject(project));
  const app = await startApp({ args: [file] });
  try {
    await app.webdriver('POST', '/timeouts', { script: LONGEST_RUN_MS });
    const opened = await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes(project.chapters[0].title), 30000);
    if (!opened) throw new Error('the thesis did not open');
    await app.run(SETTLED);
    const preview = (await app.run(OPEN_PREVIEW)) as Figures;
    await app.run("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));");
    // The page's policy forbids eval: the bundle comes in as the body of the driver's own script.
    await app.run(`${script}\nwindow.ScriptorPrint = ScriptorPrint;\nwindow.benchThesis = args[0];`, project);
    const paginated = (await app.run(PAGINATE_ONLY)) as Figures;
    return { preview, paginated };
  } finally {
    await app.close();
  }
}

const inChromium = (project: Project, script: string) => inChromiumPage<Figures>(script, project, PAGINATE_ONLY);

const seconds = (ms: number) => `${(ms / 1000).toFixed(2).padStart(6)} s`;
const row = (label: string, f: Figures) =>
  `  ${label.padEnd(38)} ${seconds(f.ms)}  first page ${seconds(f.firstPageMs)}  longest frame gap ${seconds(f.longestGapMs)}  (${f.pages} pages)`;

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-print-bench-'));
try {
  const script = await bundleForPage('tests/browser/print-entry.ts', 'ScriptorPrint');
  const results = [];
  for (const size of SIZES) {
    const project = generatedThesis(size.words);
    const { preview, paginated } = await inWindow(project, folder, script);
    const chromium = await inChromium(project, script);
    results.push({ size, preview, paginated, chromium });
    console.log(`print preview, ${size.name}`);
    console.log(row('window: dialog to ready', preview));
    console.log(row('window: paginate alone', paginated));
    console.log(row('chromium: paginate alone', chromium));
    console.log(`  window against chromium x${(paginated.ms / chromium.ms).toFixed(2)}; dialog against paginate alone x${(preview.ms / paginated.ms).toFixed(2)} (aim <= x1.1)`);
  }
  const [small, large] = results;
  console.log(
    `300 against 100 pages: window x${(large.preview.ms / small.preview.ms).toFixed(2)}, chromium x${(large.chromium.ms / small.chromium.ms).toFixed(2)}` +
      ` (aim <= x3.5; 300 pages in <= 10 s: ${(large.preview.ms / 1000).toFixed(1)} s; first page in <= 1.5 s: ${(large.preview.firstPageMs / 1000).toFixed(2)} s;` +
      ` longest frame gap <= 0.2 s: ${(large.preview.longestGapMs / 1000).toFixed(2)} s)`,
  );
} finally {
  await rm(folder, { recursive: true, force: true });
}

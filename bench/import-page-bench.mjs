// The 300-page imports of import-files.mjs in the page itself (headless Chromium, pdf.js in its
// worker): time from the chosen file to the chapters on screen, and how long the page stopped
// drawing meanwhile (the longest gap between two frames). Run from the repository root:
//   node bench/import-page-bench.mjs
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { newPage, setUp } from '../web/tests/browser/harness.mjs';
import { makeDocx, makePdf, PAGES } from './import-files.mjs';

// Records every frame from the moment the file is handed over.
const FRAME_PROBE = () => {
  window.__frames = [];
  const tick = (time) => {
    window.__frames.push(time);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
};

async function measure(browser, url, file, aimSeconds) {
  const { context, page, errors } = await newPage(browser, url);
  try {
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: /Importa da Word, PDF o Markdown/ }).click();
    await page.evaluate(FRAME_PROBE);
    const start = await page.evaluate(() => performance.now());
    await (await chooser).setFiles(file);
    // The empty thesis made first is on screen at once; the document's chapters follow it.
    await page.getByText(`Tesi creata da ${path.basename(file)}`).waitFor({ timeout: 120_000 });
    const { end, chapters, frames } = await page.evaluate(() => ({
      end: performance.now(),
      chapters: document.querySelectorAll('.chapter-list .chapter-name').length,
      frames: window.__frames,
    }));
    const inWindow = frames.filter((t) => t >= start && t <= end);
    const gaps = inWindow.slice(1).map((t, i) => t - inWindow[i]);
    const longest = Math.max(0, ...gaps);
    const stalled = gaps.filter((g) => g > 100).reduce((sum, g) => sum + g, 0);
    const seconds = (end - start) / 1000;
    console.log(
      `${path.basename(file)} ${PAGES} pages: ${chapters} chapter${chapters === 1 ? '' : 's'} on screen in ${seconds.toFixed(2)} s (aim ${aimSeconds} s, ${(seconds / aimSeconds).toFixed(2)} of it); ` +
        `longest frame gap ${longest.toFixed(0)} ms, ${(stalled / 1000).toFixed(2)} s in gaps over 100 ms`,
    );
    if (errors.length) throw new Error(errors.join('\n'));
  } finally {
    await context.close();
  }
}

const folder = await mkdtemp(path.join(os.tmpdir(), 'scriptor-import-bench-'));
const env = await setUp();
try {
  const docx = path.join(folder, 'tesi-300.docx');
  const pdf = path.join(folder, 'tesi-300.pdf');
  await writeFile(docx, await makeDocx());
  await writeFile(pdf, makePdf());
  await measure(env.browser, env.url, docx, 3);
  await measure(env.browser, env.url, pdf, 10);
} finally {
  await env.close();
  await rm(folder, { recursive: true, force: true });
}

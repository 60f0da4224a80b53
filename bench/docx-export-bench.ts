// The Word export of the generated 300-page thesis (100,000 words, 800 footnotes) with 40
// photographs, in headless Chromium, one run of each figure:
//   (a) from the click on the Word card to the package's bytes, in the application's page;
//   (b) the shares of preparing the pictures, building the document, writing its XML and zipping;
//   (c) building and packing beside the library packing the same text as bare paragraphs (with
//       and without the photographs);
//   (d) the longest gap between two frames during the export (the worker's), beside the same
//       export with building and packing on the page's thread.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/docx-export-bench.ts'))"
import { rmSync } from 'node:fs';
import type { Browser, Page } from 'playwright-core';
import type { DocNode, ImageAsset, Project } from '../web/document/project';
import { serializeProject } from '../web/document/thesisFormat';
import { bundleModules, newPage, setUp, startServer } from '../web/tests/browser/harness.mjs';
import { generatedThesis } from './generated-thesis';

const PICTURES = 40;
const CLICK_AIM_MS = 5000;
const GAP_AIM_MS = 100;

// Records every frame from now on; `window.__gaps(start, end)` gives the longest gap between them.
const FRAME_PROBE = () => {
  const frames: number[] = [];
  const tick = (time: number) => {
    frames.push(time);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  (window as unknown as { __gap: (start: number, end: number) => number }).__gap = (start, end) => {
    const inside = frames.filter((t) => t >= start && t <= end);
    return Math.max(0, ...inside.slice(1).map((t, i) => t - inside[i]));
  };
};

/** Photographs drawn by the page: 1200 × 900 pixels of coloured noise as JPEG, one per seed. */
async function photographs(page: Page): Promise<string[]> {
  return page.evaluate((count) => {
    const canvas = document.createElement('canvas');
    canvas.width = 1200;
    canvas.height = 900;
    const g = canvas.getContext('2d')!;
    const pixels = g.createImageData(canvas.width, canvas.height);
    return Array.from({ length: count }, (_, seed) => {
      let state = (seed + 1) * 2654435761;
      for (let i = 0; i < pixels.data.length; i++) {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        pixels.data[i] = i % 4 === 3 ? 255 : (state >>> 24) & 0xf0;
      }
      g.putImageData(pixels, 0, 0);
      return canvas.toDataURL('image/jpeg', 0.8);
    });
  }, PICTURES);
}

/** The generated thesis with its 40 figures showing the photographs, one each. */
function thesisWith(pictures: string[]): Project {
  const project = generatedThesis();
  const images: ImageAsset[] = pictures.map((src, i) => ({
    id: `img${i}`, addedAt: 0, name: `foto-${i}.jpg`, src, width: 1200, height: 900,
    license: 'cc-by-4.0', author: 'Autore', sourceUrl: '', licenseUrl: '', licenseVerified: true,
  }));
  let placed = 0;
  const withImage = (node: DocNode): DocNode =>
    node.type === 'figure' && placed < PICTURES ? { ...node, attrs: { ...node.attrs, imageId: `img${placed++}`, width: 80 } } : node;
  const chapters = project.chapters.map((chapter) => ({ ...chapter, content: { ...chapter.content, content: chapter.content.content!.map(withImage) } }));
  if (placed < PICTURES) throw new Error(`only ${placed} figures in the generated thesis`);
  return { ...project, chapters, images, meta: { ...project.meta, qrCodes: 'off' } };
}

/** (a) and the worker's frame gap: the application's own page, from the click to the download's blob. */
async function fromTheCard(browser: Browser, url: string, project: Project): Promise<{ ms: number; gap: number }> {
  const { context, page, errors } = await newPage(browser, url);
  try {
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Apri una tesi' }).click();
    await (await chooser).setFiles({ name: 'banco.scriptor', mimeType: 'application/json', buffer: Buffer.from(serializeProject(project)) });
    await page.locator('.chapter-list .chapter-name').first().waitFor({ timeout: 60_000 });
    await page.keyboard.press('Control+e');
    const card = page.getByRole('button', { name: /Word \(\.docx\)/ });
    await card.waitFor();
    await page.evaluate(FRAME_PROBE);
    await page.evaluate(() => {
      const made = URL.createObjectURL.bind(URL);
      URL.createObjectURL = (blob) => {
        (window as unknown as { __bytesAt: number }).__bytesAt = performance.now();
        return made(blob);
      };
      const word = [...document.querySelectorAll('.export-card')].find((button) => button.textContent?.includes('Word (.docx)'));
      word?.addEventListener('click', () => ((window as unknown as { __clickAt: number }).__clickAt = performance.now()), { capture: true });
    });
    const download = page.waitForEvent('download', { timeout: 120_000 });
    await card.click();
    await download;
    const result = await page.evaluate(() => {
      const w = window as unknown as { __clickAt: number; __bytesAt: number; __gap: (start: number, end: number) => number };
      return { ms: w.__bytesAt - w.__clickAt, gap: w.__gap(w.__clickAt, w.__bytesAt) };
    });
    if (errors.length) throw new Error(errors.join('\n'));
    return result;
  } finally {
    await context.close();
  }
}

interface Stages { images: number; build: number; xml: number; zip: number; bytes: number; pictures: number }

/** (b), (c) and the page-thread frame gap, in a page of the bundled stages. */
async function inThePage(browser: Browser, project: Project): Promise<{ stages: Stages; textOnly: Stages; bare: number; pageThread: { ms: number; gap: number } }> {
  const dir = await bundleModules(['../bench/docx-stages.ts']);
  const server = await startServer(dir);
  const { context, page, errors } = await newPage(browser, server.url);
  try {
    // As text, so that the module runner of this script leaves the page's import alone.
    await page.evaluate("import('/docx-stages.js').then((stages) => { window.__stages = stages; })");
    await page.evaluate(FRAME_PROBE);
    const result = await page.evaluate(async (json) => {
      type Bundle = typeof import('./docx-stages');
      const { stages, barePacking, exportDocx } = (window as unknown as { __stages: Bundle }).__stages;
      const thesis = JSON.parse(json);
      const measured = await stages(thesis);
      const bare = await barePacking(thesis);
      const textOnly = await stages({ ...thesis, images: [] });
      // Without a worker the export builds and packs where it is called.
      const { Worker } = window as { Worker?: typeof globalThis.Worker };
      (window as { Worker?: unknown }).Worker = undefined;
      const start = performance.now();
      await exportDocx(thesis);
      const end = performance.now();
      (window as { Worker?: unknown }).Worker = Worker;
      const gap = (window as unknown as { __gap: (start: number, end: number) => number }).__gap(start, end);
      return { stages: measured, textOnly, bare, pageThread: { ms: end - start, gap } };
    }, JSON.stringify(project));
    if (errors.length) throw new Error(errors.join('\n'));
    return result;
  } finally {
    await context.close();
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

const env = await setUp();
try {
  const scratch = await newPage(env.browser, env.url);
  const pictures = await photographs(scratch.page);
  await scratch.context.close();
  const project = thesisWith(pictures);
  const pictureMb = pictures.reduce((sum, src) => sum + (src.length * 3) / 4, 0) / 1e6;

  const card = await fromTheCard(env.browser, env.url, project);
  const { stages, textOnly, bare, pageThread } = await inThePage(env.browser, project);
  const whole = stages.images + stages.build + stages.xml + stages.zip;
  const share = (ms: number) => `${((ms / whole) * 100).toFixed(0)} %`;
  const packed = (measured: Stages) => measured.build + measured.xml + measured.zip;

  console.log(`thesis: ${project.chapters.length} chapters, ${PICTURES} photographs (${pictureMb.toFixed(1)} MB), package ${(stages.bytes / 1e6).toFixed(1)} MB, ${stages.pictures} pictures in it`);
  console.log(`(a) click to bytes: ${(card.ms / 1000).toFixed(2)} s (aim ${CLICK_AIM_MS / 1000} s, ${(card.ms / CLICK_AIM_MS).toFixed(2)} of it)`);
  console.log(`(b) shares: pictures ${share(stages.images)}, building ${share(stages.build)}, XML ${share(stages.xml)}, zipping ${share(stages.zip)}`);
  console.log(
    `(c) building and packing / the library packing the text as bare paragraphs: ${(packed(stages) / bare).toFixed(2)}, ` +
      `${(packed(textOnly) / bare).toFixed(2)} without the photographs`,
  );
  console.log(
    `(d) longest frame gap: ${card.gap.toFixed(0)} ms with the worker (aim ${GAP_AIM_MS} ms, ${(card.gap / GAP_AIM_MS).toFixed(2)} of it), ` +
      `${pageThread.gap.toFixed(0)} ms on the page thread (${(pageThread.gap / Math.max(card.gap, 1)).toFixed(1)} × the worker's); ` +
      `page-thread export / card export: ${(pageThread.ms / card.ms).toFixed(2)}`,
  );
} finally {
  await env.close();
}

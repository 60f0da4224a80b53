// Picture work in the page's own canvas (headless Chromium), each timed beside a bare baseline
// measured in the same run, reported as ratios:
// - downscaling: fitImage of a 6000 × 4000 JPEG against a bare decode and draw at the same size
//   (aim: at most 1.5 times the bare path; the WebKitGTK half is images-desktop-bench.mjs);
// - editor preview: one slider step on a 2400 px picture redrawn at 760 px (p50 and p95) against
//   a bare draw, read back and put of the same preview;
// - apply: one full-size edit (turn, crop, adjustments, encode) against a bare full-size encode.
// Run from the repository root: node bench/images-bench.mjs
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { bundleModules, launchBrowser, startServer } from '../web/tests/browser/harness.mjs';
import { downscaleLine, measureDownscale } from './downscale-in-page.mjs';

const RUNS = 7;

const dir = await bundleModules(['research/images.ts', 'research/imageEditing.ts']);
execFileSync('convert', ['-size', '6000x4000', 'gradient:#c84-#48c', '-attenuate', '0.3', '+noise', 'Uniform', '-quality', '90', `${dir}/photo.jpg`]);
execFileSync('convert', [`${dir}/photo.jpg`, '-resize', '2400x2400', `${dir}/edit.jpg`]);
const server = await startServer(dir);
const browser = await launchBrowser();
const page = await (await browser.newContext()).newPage();
await page.goto(server.url);

const downscale = await page.evaluate(
  `(async () => (${measureDownscale})(await import('/images.js'), new Uint8Array(await (await fetch('/photo.jpg')).arrayBuffer()), ${RUNS}))()`,
);

const figures = await page.evaluate(async (runs) => {
  const { loadImage } = await import('/images.js');
  const { applyAdjustments, renderEdited, renderTransformed, UNEDITED } = await import('/imageEditing.js');
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const quantile = (list, q) => [...list].sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor(list.length * q))];
  const time = async (work) => {
    const start = performance.now();
    await work();
    return performance.now() - start;
  };

  const edit = await loadImage(URL.createObjectURL(await (await fetch('/edit.jpg')).blob()));
  const size = { width: edit.naturalWidth, height: edit.naturalHeight };
  const shown = document.createElement('canvas');
  const step = [];
  const stepBare = [];
  for (let i = 0; i < 40; i += 1) {
    step.push(await time(() => {
      const preview = renderTransformed(edit, size, { rotation: 90, flipH: false, flipV: false }, 760);
      const pixels = preview.getContext('2d').getImageData(0, 0, preview.width, preview.height);
      applyAdjustments(pixels.data, { brightness: i - 20, contrast: 10, saturation: 5, grayscale: false });
      shown.width = preview.width;
      shown.height = preview.height;
      shown.getContext('2d').putImageData(pixels, 0, 0);
    }));
    stepBare.push(await time(() => {
      shown.width = 507;
      shown.height = 760;
      const context = shown.getContext('2d');
      context.drawImage(edit, 0, 0, 507, 760);
      context.putImageData(context.getImageData(0, 0, 507, 760), 0, 0);
    }));
  }

  const apply = [];
  const applyBare = [];
  const state = { ...UNEDITED, rotation: 90, crop: { x: 0.1, y: 0.1, w: 0.8, h: 0.6 }, adjustments: { brightness: 10, contrast: 20, saturation: 0, grayscale: true } };
  for (let i = 0; i < runs; i += 1) {
    apply.push(await time(() => renderEdited(edit, size, state, 'image/jpeg')));
    applyBare.push(await time(() => renderTransformed(edit, size, UNEDITED).toDataURL('image/jpeg', 0.92)));
  }
  return {
    'preview step p50 / bare preview draw p50': median(step) / median(stepBare),
    'preview step p95 / bare preview draw p50': quantile(step, 0.95) / median(stepBare),
    'apply full size / bare full-size encode (median)': median(apply) / median(applyBare),
  };
}, RUNS);

console.log(downscaleLine('Chromium', downscale));
for (const [name, ratio] of Object.entries(figures)) console.log(`${name}: ${ratio.toFixed(2)}×`);
await browser.close();
await server.close();
fs.rmSync(dir, { recursive: true, force: true });

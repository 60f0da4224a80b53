// fitImage of a 6000 × 4000 JPEG in the application's own WebKitGTK window, beside a bare decode,
// draw and encode of the same file at the same size in the same run, as a ratio (the Chromium
// half is images-bench.mjs). Needs the built application and an X display. Run from the
// repository root: bench/desktop.sh images-desktop-bench.mjs
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startApp } from '../tests/desktop/harness.mjs';
import { bundleForPage } from '../web/tests/browser/page-bundle.mjs';
import { downscaleLine, measureDownscale } from './downscale-in-page.mjs';

const RUNS = 7;

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-images-bench-'));
try {
  const photo = path.join(folder, 'photo.jpg');
  execFileSync('convert', ['-size', '6000x4000', 'gradient:#c84-#48c', '-attenuate', '0.3', '+noise', 'Uniform', '-quality', '90', photo]);
  const script = await bundleForPage('research/images.ts', 'ScriptorImages');
  const app = await startApp();
  try {
    // The page's policy forbids eval: the bundle and the measurement come in as the driver's own script.
    const figures = await app.run(
      `${script}\nconst bytes = Uint8Array.from(atob(args[0]), (c) => c.charCodeAt(0));\n` +
        `return await (${measureDownscale})(ScriptorImages, bytes, args[1]);`,
      (await readFile(photo)).toString('base64'),
      RUNS,
    );
    console.log(downscaleLine('WebKitGTK', figures));
  } finally {
    await app.close();
  }
} finally {
  await rm(folder, { recursive: true, force: true });
}

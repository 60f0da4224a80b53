// What the activity tracker's input listeners cost the writer: keystroke-to-frame latency in
// headless Chromium with the page as built and with a build whose tracker never starts, typed
// into in turns, side by side in one run. Run from the repository root:
//   node bench/tracker-typing-bench.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { ensureBuilt, launchBrowser, startServer, webDir } from '../web/tests/browser/harness.mjs';
import { measure } from './typing-bench.mjs';
import { SCENARIOS, latencyFigures } from './typing-scenarios.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// Turns of each page per scenario, alternated, so a busy moment of the machine falls on both.
const TURNS = 3;
const MEASURED = [SCENARIOS[0], SCENARIOS[1]];

/** The page built as shipped, except that the wiring's tracker is the stand-in that does nothing. */
async function buildWithoutTracker() {
  const { build } = await import(path.join(webDir, 'node_modules/vite/dist/node/index.js'));
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'scriptor-no-tracker-'));
  let replaced = false;
  const standIn = {
    name: 'no-activity-tracker',
    enforce: 'pre',
    resolveId(source, importer) {
      if (source !== '../voice/stats/ui/activityTracker' || !importer?.endsWith(`${path.sep}app${path.sep}wiring.ts`)) return null;
      replaced = true;
      return path.join(here, 'no-activity-tracker.ts');
    },
  };
  await build({ configFile: path.join(webDir, 'vite.config.ts'), logLevel: 'error', build: { outDir, emptyOutDir: true }, plugins: [standIn] });
  // A moved module would leave both pages with the tracker and the ratio at 1 for nothing.
  if (!replaced) throw new Error('the wiring no longer imports the activity tracker where this benchmark replaces it');
  return outDir;
}

ensureBuilt();
const withoutDir = await buildWithoutTracker();
const [shipped, without] = [await startServer(), await startServer(withoutDir)];
const browser = await launchBrowser();
try {
  console.log('keystroke-to-frame latency with and without the activity tracker, headless Chromium');
  for (const scenario of MEASURED) {
    const latencies = { with: [], without: [] };
    for (let turn = 0; turn < TURNS; turn += 1) {
      latencies.with.push(...(await measure(browser, shipped.url, scenario.file())));
      latencies.without.push(...(await measure(browser, without.url, scenario.file())));
    }
    const [a, b] = [latencyFigures(latencies.with), latencyFigures(latencies.without)];
    console.log(scenario.name);
    console.log(`  with the tracker:    p50 ${a.p50.toFixed(1).padStart(6)} ms  p95 ${a.p95.toFixed(1).padStart(6)} ms  (${a.n} keys)`);
    console.log(`  without the tracker: p50 ${b.p50.toFixed(1).padStart(6)} ms  p95 ${b.p95.toFixed(1).padStart(6)} ms  (${b.n} keys)`);
    console.log(`  ratio with / without: p50 ${(a.p50 / b.p50).toFixed(3)}×, p95 ${(a.p95 / b.p95).toFixed(3)}× (aim ≤ 1.02×)`);
  }
} finally {
  await browser.close();
  await Promise.all([shipped.close(), without.close()]);
  fs.rmSync(withoutDir, { recursive: true, force: true });
}

// What the activity tracker's input listeners cost the writer: keystroke-to-frame latency in
// headless Chromium with the page as built and with a build whose tracker never starts, typed
// into in rounds, side by side in one run. A round opens both pages and types into them burst
// after burst in turn (the one first in a burst second in the next), so a busy moment of the
// machine falls on both, each page done with the work of its burst before the other is typed
// into; it gives the ratio of their latencies. The figure is the median of the
// rounds' ratios with a distribution-free 95% range for it. Run from the repository root:
//   node bench/tracker-typing-bench.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { ensureBuilt, launchBrowser, startServer, webDir } from '../web/tests/browser/harness.mjs';
import { closeTyping, openForTyping, typeBurst } from './typing-bench.mjs';
import { SCENARIOS, TYPING, latencyFigures } from './typing-scenarios.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const ROUNDS = 10;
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

/** Resolves once the page's main thread has nothing left to do (or after 5 s). */
const settled = ({ page }) => page.evaluate(() => new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 5000 })));

const median = (values) => {
  const sorted = [...values].sort((x, y) => x - y);
  const middle = sorted.length / 2;
  return Number.isInteger(middle) ? (sorted[middle - 1] + sorted[middle]) / 2 : sorted[Math.floor(middle)];
};

/**
 * The order statistics around the median that hold it with at least 95% confidence, whatever the
 * distribution: the k-th smallest and k-th largest, k the largest with P(Binomial(n, ½) < k) ≤ 2.5%.
 */
function medianRange(values) {
  const sorted = [...values].sort((x, y) => x - y);
  const n = sorted.length;
  let k = 0;
  let below = 0; // P(Binomial(n, ½) < k + 1)
  for (let choose = 1, i = 0; i < n; i += 1) {
    below += choose / 2 ** n;
    if (below > 0.025) break;
    k = i + 1;
    choose = (choose * (n - i)) / (i + 1);
  }
  return k === 0 ? null : [sorted[k - 1], sorted[n - k]];
}

function ratioLine(name, ratios) {
  const range = medianRange(ratios);
  const shown = range ? `95% range ${range[0].toFixed(3)}–${range[1].toFixed(3)}` : 'too few rounds for a 95% range';
  return `  ${name} with / without: median ${median(ratios).toFixed(3)}× (${shown}; rounds ${Math.min(...ratios).toFixed(3)}–${Math.max(...ratios).toFixed(3)}) (aim ≤ 1.02×)`;
}

ensureBuilt();
const withoutDir = await buildWithoutTracker();
const [shipped, without] = [await startServer(), await startServer(withoutDir)];
const browser = await launchBrowser();
try {
  console.log(`keystroke-to-frame latency with and without the activity tracker, headless Chromium, ${ROUNDS} rounds`);
  for (const scenario of MEASURED) {
    const latencies = { with: [], without: [] };
    const ratios = { p50: [], p95: [] };
    for (let round = 0; round < ROUNDS; round += 1) {
      const sessions = {
        with: await openForTyping(browser, shipped.url, scenario.file()),
        without: await openForTyping(browser, without.url, scenario.file()),
      };
      for (let burst = 0; burst < TYPING.bursts; burst += 1) {
        const order = (round + burst) % 2 === 0 ? ['with', 'without'] : ['without', 'with'];
        for (const page of order) {
          await typeBurst(sessions[page]);
          await settled(sessions[page]);
        }
      }
      const figures = {};
      for (const page of ['with', 'without']) {
        const keys = await closeTyping(sessions[page]);
        latencies[page].push(...keys);
        figures[page] = latencyFigures(keys);
      }
      ratios.p50.push(figures.with.p50 / figures.without.p50);
      ratios.p95.push(figures.with.p95 / figures.without.p95);
    }
    const [a, b] = [latencyFigures(latencies.with), latencyFigures(latencies.without)];
    console.log(scenario.name);
    console.log(`  with the tracker:    p50 ${a.p50.toFixed(1).padStart(6)} ms  p95 ${a.p95.toFixed(1).padStart(6)} ms  (${a.n} keys)`);
    console.log(`  without the tracker: p50 ${b.p50.toFixed(1).padStart(6)} ms  p95 ${b.p95.toFixed(1).padStart(6)} ms  (${b.n} keys)`);
    console.log(ratioLine('p50', ratios.p50));
    console.log(ratioLine('p95', ratios.p95));
  }
} finally {
  await browser.close();
  await Promise.all([shipped.close(), without.close()]);
  fs.rmSync(withoutDir, { recursive: true, force: true });
}

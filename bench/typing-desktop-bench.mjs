// Keystroke-to-frame latency of the chapter editor in the real WebKitGTK window, for the theses
// of typing-scenarios.mjs, opened from the command line. The typing runs twice in each window:
// in its first seconds the window drops frames for up to 1.5 s (key events still reach the page
// on time, only painting waits), so the first pass and the settled second pass are reported apart.
// Needs the built application and an X display. Run from the repository root:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" node bench/typing-desktop-bench.mjs
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startApp } from '../tests/desktop/harness.mjs';
import { PROBE, SCENARIOS, TYPING, report } from './typing-scenarios.mjs';

const KEY_END = '\uE010';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function measure(folder, scenario, index) {
  const file = path.join(folder, `bench-${index}.scriptor`);
  await writeFile(file, scenario.file());
  const app = await startApp({ args: [file] });
  try {
    const ready = await app.waitFor(() => app.run('return !!document.querySelector(".thesis-body p:nth-of-type(4)");'), 30000);
    if (!ready) throw new Error(`${scenario.name}: the thesis did not open`);
    await app.run(PROBE);
    const element = async (selector) => {
      const { ELEMENT, ...rest } = await app.webdriver('POST', '/element', { using: 'css selector', value: selector });
      return ELEMENT ?? Object.values(rest)[0];
    };
    await app.webdriver('POST', `/element/${await element('.thesis-body p:nth-of-type(4)')}/click`, {});
    // Keys go to the focused body, where the click put the caret.
    const body = await element('.thesis-body');
    await app.webdriver('POST', `/element/${body}/value`, { text: KEY_END });
    const passes = [];
    for (let pass = 0; pass < 2; pass += 1) {
      await app.run('window.__latencies = [];');
      for (let i = 0; i < TYPING.bursts; i += 1) {
        for (const key of TYPING.burst) {
          await app.webdriver('POST', `/element/${body}/value`, { text: key });
          await sleep(TYPING.keyDelayMs);
        }
        await sleep(TYPING.pauseMs);
      }
      passes.push(await app.run('return window.__latencies;'));
    }
    return passes;
  } finally {
    await app.close();
  }
}

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-typing-'));
try {
  const [first, settled] = [[], []];
  for (const [i, scenario] of SCENARIOS.entries()) {
    const [a, b] = await measure(folder, scenario, i);
    first.push({ name: scenario.name, latencies: a });
    settled.push({ name: scenario.name, latencies: b });
  }
  report('keystroke-to-frame latency, WebKitGTK window, first pass after opening', first);
  report('keystroke-to-frame latency, WebKitGTK window, second pass', settled);
} finally {
  await rm(folder, { recursive: true, force: true });
}

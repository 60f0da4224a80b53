// Keystroke-to-frame latency of the chapter editor in the real WebKitGTK window, for the theses
// of typing-scenarios.mjs, opened from the command line. Needs the built application and an X
// display. Run from the repository root:  xvfb-run -a -s "-screen 0 1920x1080x24" node bench/typing-desktop-bench.mjs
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
    for (let i = 0; i < TYPING.bursts; i += 1) {
      for (const key of TYPING.burst) {
        await app.webdriver('POST', `/element/${body}/value`, { text: key });
        await sleep(TYPING.keyDelayMs);
      }
      await sleep(TYPING.pauseMs);
    }
    return await app.run('return window.__latencies;');
  } finally {
    await app.close();
  }
}

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-typing-'));
try {
  const results = [];
  for (const [i, scenario] of SCENARIOS.entries()) results.push({ name: scenario.name, latencies: await measure(folder, scenario, i) });
  report('keystroke-to-frame latency, WebKitGTK window', results);
} finally {
  await rm(folder, { recursive: true, force: true });
}

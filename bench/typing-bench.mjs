// Keystroke-to-frame latency of the chapter editor in headless Chromium, for the theses of
// typing-scenarios.mjs. Run from the repository root:  node bench/typing-bench.mjs
import { pathToFileURL } from 'node:url';
import { newPage, setUp } from '../web/tests/browser/harness.mjs';
import { PROBE, SCENARIOS, TYPING, report } from './typing-scenarios.mjs';

/** The thesis `file` served at `url` open in a new page, the caret at the end of its fourth paragraph. */
export async function openForTyping(browser, url, file) {
  const { context, page, errors } = await newPage(browser, 'about:blank');
  // The thesis waits in the autosave, as after a crash; the start screen offers it.
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem('bench')) {
      localStorage.setItem('scriptor.autosave', text);
      sessionStorage.setItem('bench', '1');
    }
  }, file);
  await page.goto(url);
  await page.getByRole('button', { name: new RegExp(`Riprendi «${JSON.parse(file).meta.title}»`) }).click();
  await page.locator('.thesis-body[contenteditable="true"]').waitFor();
  await page.evaluate(PROBE);
  await page.locator('.thesis-body p').nth(3).click();
  await page.keyboard.press('End');
  return { context, page, errors };
}

/** One burst of typing and the pause after it. */
export async function typeBurst({ page }) {
  await page.keyboard.type(TYPING.burst, { delay: TYPING.keyDelayMs });
  await page.waitForTimeout(TYPING.pauseMs);
}

/** The latencies of the keys typed into the page, which is closed. */
export async function closeTyping({ context, page, errors }) {
  const latencies = await page.evaluate(() => window.__latencies);
  await context.close();
  if (errors.length) throw new Error(errors.join('\n'));
  return latencies;
}

/** The keystroke-to-frame latencies of one typing pass into the thesis `file` served at `url`. */
export async function measure(browser, url, file) {
  const session = await openForTyping(browser, url, file);
  for (let i = 0; i < TYPING.bursts; i += 1) await typeBurst(session);
  return closeTyping(session);
}

async function main() {
  const env = await setUp();
  try {
    const results = [];
    for (const scenario of SCENARIOS) results.push({ name: scenario.name, latencies: await measure(env.browser, env.url, scenario.file()) });
    report('keystroke-to-frame latency, headless Chromium', results);
  } finally {
    await env.close();
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) await main();

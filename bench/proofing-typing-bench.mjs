// The longest main-thread task in headless Chromium while typing into the 20,000-word chapter of
// typing-scenarios.mjs, with proofreading (against a loopback LanguageTool) and repetition marks
// on, beside the same run with both off, in alternating runs of one process (5 of each unless
// given). Run from the repository root:
//   node bench/proofing-typing-bench.mjs [runs]
import { newPage, setUp } from '../web/tests/browser/harness.mjs';
import { startLanguageToolFake } from '../web/tests/browser/languageToolFake.mjs';
import { SCENARIOS, TYPING } from './typing-scenarios.mjs';

const LONG_CHAPTER = SCENARIOS[1];
const SETTLE_MS = 4000;
const RUNS = Number(process.argv[2] ?? 5);

async function longestTask(browser, url, settings) {
  const file = LONG_CHAPTER.file();
  const { context, page, errors } = await newPage(browser, 'about:blank');
  await page.addInitScript(
    ([text, stored]) => {
      if (!sessionStorage.getItem('bench')) {
        localStorage.setItem('scriptor.autosave', text);
        localStorage.setItem('scriptor.appSettings', stored);
        sessionStorage.setItem('bench', '1');
      }
    },
    [file, JSON.stringify(settings)],
  );
  await page.goto(url);
  await page.getByRole('button', { name: new RegExp(`Riprendi «${JSON.parse(file).meta.title}»`) }).click();
  await page.locator('.thesis-body[contenteditable="true"]').waitFor();
  // The first passes over the whole chapter come before the typing, as when a chapter is opened.
  await page.waitForTimeout(SETTLE_MS);
  await page.evaluate(() => {
    window.__longest = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
    }).observe({ type: 'longtask' });
  });
  await page.locator('.thesis-body p').nth(3).click();
  await page.keyboard.press('End');
  for (let i = 0; i < TYPING.bursts; i += 1) {
    await page.keyboard.type(TYPING.burst, { delay: TYPING.keyDelayMs });
    await page.waitForTimeout(TYPING.pauseMs);
  }
  // Long enough for the passes that follow the last keystroke.
  await page.waitForTimeout(SETTLE_MS);
  const longest = await page.evaluate(() => window.__longest);
  await context.close();
  if (errors.length) throw new Error(errors.join('\n'));
  return longest;
}

const env = await setUp();
const languageTool = await startLanguageToolFake();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const figures = (xs) => `median ${median(xs).toFixed(0)} ms, range ${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)} (${xs.map((x) => x.toFixed(0)).join(', ')})`;
try {
  const off = [];
  const on = [];
  for (let run = 0; run < RUNS; run += 1) {
    off.push(await longestTask(env.browser, env.url, { spellcheck: 'off', highlightRepetitions: false, realtimeSuggestions: false }));
    on.push(await longestTask(env.browser, env.url, { spellcheck: 'languagetool', ltServer: languageTool.url, highlightRepetitions: true, realtimeSuggestions: false }));
  }
  const [offMedian, onMedian] = [median(off), median(on)];
  console.log(`longest main-thread task while typing into ${LONG_CHAPTER.name}, ${RUNS} alternating runs (tasks under 50 ms are not reported: 0)`);
  console.log(`  proofreading and repetitions off: ${figures(off)}`);
  console.log(`  proofreading and repetitions on:  ${figures(on)}`);
  console.log(`  medians: ${offMedian > 0 ? `on ${(onMedian / offMedian).toFixed(2)} × off` : 'off had none'} (aim: no longer than off)`);
  console.log(`  LanguageTool requests: ${languageTool.forms.length}`);
} finally {
  await languageTool.close();
  await env.close();
}

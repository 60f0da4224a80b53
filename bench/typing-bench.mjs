// Keystroke-to-frame latency of the chapter editor in headless Chromium: a short chapter (the
// baseline), a 20,000-word chapter with 200 footnotes, and a 100,000-word thesis (five such
// chapters). Typing comes in bursts with pauses longer than the commit delay, so the commit to
// the store (outline, notes index, word counts) lands between keystrokes as it does for a writer.
// Run from the repository root:  node bench/typing-bench.mjs
import { newPage, setUp } from '../web/tests/browser/harness.mjs';

const BURSTS = 12;
const BURST = 'parola ';
const KEY_DELAY_MS = 70;
const PAUSE_MS = 450;

let seed = 7;
const random = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
const VOCABULARY = 'la mobilità dolce nelle città europee ha cambiato il rapporto tra spazio pubblico e politiche urbane'.split(' ');
let ids = 0;
const id = () => `b${String(ids++).padStart(9, '0')}`;

function paragraph(words, footnote) {
  const text = Array.from({ length: words }, () => VOCABULARY[Math.floor(random() * VOCABULARY.length)]).join(' ');
  const content = [{ type: 'text', text }];
  if (footnote) content.push({ type: 'footnote', attrs: { id: id(), text: 'Nota di approfondimento sul paragrafo.' } });
  return { type: 'paragraph', attrs: { id: id() }, content };
}

/** A chapter of about `words` words in 50-word paragraphs, every few with a footnote, and a heading every 20. */
function chapter(title, words, footnotes) {
  const paragraphs = Math.ceil(words / 50);
  const every = footnotes ? Math.floor(paragraphs / footnotes) : Infinity;
  const content = [];
  for (let i = 0; i < paragraphs; i += 1) {
    if (i % 20 === 0) content.push({ type: 'heading', attrs: { id: id(), level: 2 }, content: [{ type: 'text', text: `Sezione ${i / 20 + 1}` }] });
    content.push(paragraph(50, i % every === 0));
  }
  return { id: id(), title, numbered: true, content: { type: 'doc', content } };
}

function thesis(title, chapters) {
  const now = Date.now();
  return JSON.stringify({ format: 'scriptor', version: 1, id: id(), meta: { title }, chapters, createdAt: now, updatedAt: now });
}

const SCENARIOS = [
  { name: 'short chapter (baseline)', file: () => thesis('Breve', [chapter('Uno', 300, 2)]) },
  { name: '20,000-word chapter, 200 footnotes', file: () => thesis('Capitolo lungo', [chapter('Lungo', 20_000, 200)]) },
  {
    name: '100,000-word thesis (5 chapters)',
    file: () => thesis('Tesi intera', Array.from({ length: 5 }, (_, i) => chapter(`Capitolo ${i + 1}`, 20_000, 200))),
  },
];

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

async function measure(browser, url, file, title) {
  const { context, page, errors } = await newPage(browser, 'about:blank');
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem('bench')) {
      localStorage.setItem('scriptor.autosave', text);
      sessionStorage.setItem('bench', '1');
    }
  }, file);
  await page.goto(url);
  await page.getByRole('button', { name: new RegExp(`Riprendi «${title}»`) }).click();
  const body = page.locator('.thesis-body[contenteditable="true"]');
  await body.waitFor();
  await page.evaluate(() => {
    window.__latencies = [];
    // From the key event to the first task after the next frame: what the writer waits for.
    document.addEventListener(
      'keydown',
      (event) => {
        const start = event.timeStamp;
        requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
      },
      true,
    );
  });
  await page.locator('.thesis-body p').nth(3).click();
  await page.keyboard.press('End');
  for (let i = 0; i < BURSTS; i += 1) {
    await page.keyboard.type(BURST, { delay: KEY_DELAY_MS });
    await page.waitForTimeout(PAUSE_MS);
  }
  const latencies = (await page.evaluate(() => window.__latencies)).sort((a, b) => a - b);
  await context.close();
  if (errors.length) throw new Error(errors.join('\n'));
  return { p50: percentile(latencies, 50), p95: percentile(latencies, 95), n: latencies.length };
}

const env = await setUp();
try {
  const results = [];
  for (const scenario of SCENARIOS) {
    const file = scenario.file();
    const title = JSON.parse(file).meta.title;
    results.push({ name: scenario.name, ...(await measure(env.browser, env.url, file, title)) });
  }
  const [base] = results;
  console.log('keystroke-to-frame latency, headless Chromium');
  for (const r of results) {
    console.log(
      `${r.name.padEnd(38)} p50 ${r.p50.toFixed(1).padStart(6)} ms  p95 ${r.p95.toFixed(1).padStart(6)} ms  ` +
        `(x${(r.p50 / base.p50).toFixed(2)} / x${(r.p95 / base.p95).toFixed(2)} of the baseline, ${r.n} keys)`,
    );
  }
} finally {
  await env.close();
}

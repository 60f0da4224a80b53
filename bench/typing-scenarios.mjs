// The theses typed into by the typing benchmarks: a short chapter (the baseline), a 20,000-word
// chapter with 200 footnotes, the same with 500, and a 100,000-word thesis of five chapters
// with 200 each, as ".scriptor" text.
import { fillerWords } from './filler.mjs';

const fillerText = fillerWords(7);
let ids = 0;
const id = () => `b${String(ids++).padStart(9, '0')}`;

/** A paragraph of about `words` words cut into as many pieces as it has footnotes, each piece followed by one. */
function paragraph(words, footnotes) {
  if (footnotes === 0) return { type: 'paragraph', attrs: { id: id() }, content: [{ type: 'text', text: fillerText(words) }] };
  const content = [];
  for (let n = 0; n < footnotes; n += 1) {
    content.push({ type: 'text', text: `${fillerText(Math.max(1, Math.floor(words / footnotes)))} ` });
    content.push({ type: 'footnote', attrs: { id: id(), text: 'Nota di approfondimento sul paragrafo.' } });
  }
  return { type: 'paragraph', attrs: { id: id() }, content };
}

/**
 * A chapter of about `words` words in 50-word paragraphs with its footnotes spread evenly over
 * them (several in a paragraph when there are more notes than paragraphs), and a heading every 20.
 */
export function chapter(title, words, footnotes) {
  const paragraphs = Math.ceil(words / 50);
  const notesBefore = (i) => Math.floor((i * footnotes) / paragraphs);
  const content = [];
  for (let i = 0; i < paragraphs; i += 1) {
    if (i % 20 === 0) content.push({ type: 'heading', attrs: { id: id(), level: 2 }, content: [{ type: 'text', text: `Sezione ${i / 20 + 1}` }] });
    content.push(paragraph(50, notesBefore(i + 1) - notesBefore(i)));
  }
  return { id: id(), title, numbered: true, content: { type: 'doc', content } };
}

export function thesis(title, chapters) {
  const now = Date.now();
  return JSON.stringify({ format: 'scriptor', version: 1, id: id(), meta: { title }, chapters, createdAt: now, updatedAt: now });
}

export const SCENARIOS = [
  { name: 'short chapter (baseline)', file: () => thesis('Breve', [chapter('Uno', 300, 2)]) },
  { name: '20,000-word chapter, 200 footnotes', file: () => thesis('Capitolo lungo', [chapter('Lungo', 20_000, 200)]) },
  { name: '20,000-word chapter, 500 footnotes', file: () => thesis('Capitolo annotato', [chapter('Annotato', 20_000, 500)]) },
  {
    name: '100,000-word thesis (5 chapters)',
    file: () => thesis('Tesi intera', Array.from({ length: 5 }, (_, i) => chapter(`Capitolo ${i + 1}`, 20_000, 200))),
  },
];

export const PROBE = `
  window.__latencies = [];
  // From the key event to the first task after the next frame: what the writer waits for.
  document.addEventListener('keydown', (event) => {
    const start = event.timeStamp;
    requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
  }, true);
`;

/** Typing comes in bursts with pauses longer than the commit delay, so the commit lands between keystrokes. */
export const TYPING = { bursts: 12, burst: 'parola ', keyDelayMs: 70, pauseMs: 450 };

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

/** p50 and p95 of one pass's latencies. */
export function latencyFigures(latencies) {
  const sorted = [...latencies].sort((a, b) => a - b);
  return { n: sorted.length, p50: percentile(sorted, 50), p95: percentile(sorted, 95) };
}

const escapeHtml = (text) => text.replace(/[&<>"]/g, (c) => `&${{ '&': 'amp', '<': 'lt', '>': 'gt', '"': 'quot' }[c]};`);

function inlineHtml(nodes = []) {
  return nodes.map((node) => (node.type === 'footnote' ? '<sup>1</sup>' : escapeHtml(node.text ?? ''))).join('');
}

/** The first chapter of a thesis text as a bare page: one contenteditable with its headings and paragraphs. */
export function chapterPage(fileText) {
  const blocks = JSON.parse(fileText).chapters[0].content.content.map((node) =>
    node.type === 'heading' ? `<h2>${inlineHtml(node.content)}</h2>` : `<p>${inlineHtml(node.content)}</p>`,
  );
  return `<!doctype html><meta charset="utf-8"><title>bare</title><div class="thesis-body" contenteditable="true">${blocks.join('')}</div>`;
}

/** Prints p50 and p95 of each scenario's latencies with its ratio to the first scenario. */
export function report(title, results) {
  const rows = results.map(({ name, latencies }) => ({ name, ...latencyFigures(latencies) }));
  const [base] = rows;
  console.log(title);
  for (const r of rows) {
    console.log(
      `${r.name.padEnd(38)} p50 ${r.p50.toFixed(1).padStart(6)} ms  p95 ${r.p95.toFixed(1).padStart(6)} ms  ` +
        `(x${(r.p50 / base.p50).toFixed(2)} / x${(r.p95 / base.p95).toFixed(2)} of the baseline, ${r.n} keys)`,
    );
  }
}

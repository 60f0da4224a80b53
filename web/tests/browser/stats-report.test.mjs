// The statistics report laid out by the real paginator in Chromium, for each language of a thesis
// with generated activity: charts whole on their pages, no broken geometry, the running header.
// The view around it, the title's escaping and the data page: stats.test.mjs.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { bundlePage } from './harness.mjs';

let env;
let page;

before(async () => {
  env = await bundlePage('tests/browser/stats-entry.ts', 'ScriptorStats');
  page = env.page;
});

after(async () => {
  await env?.close();
});

async function report(lang) {
  return page.evaluate(async ({ title, lang }) => {
    const { createProject, newChapter, computeStats, statsByLanguage, reportHtml, reportCss, paginate } = window.ScriptorStats;
    const project = createProject({ title, languages: { primary: 'it', secondary: ['en'] }, wordGoal: 20000 });
    const para = (text) => ({ type: 'paragraph', content: [{ type: 'text', text }] });
    project.chapters = [1, 2, 3].map((n) => ({
      ...newChapter(`Capitolo numero ${n} con un titolo piuttosto lungo`, true),
      content: { type: 'doc', content: Array.from({ length: 6 }, () => para('La ricerca analizza le fonti della città. '.repeat(12))) },
    }));
    const day = 86_400_000;
    project.createdAt = Date.now() - 120 * day;
    const pad = (n) => String(n).padStart(2, '0');
    const key = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    for (let i = 100; i >= 0; i -= 2) {
      const d = new Date(Date.now() - i * day);
      project.stats.buckets[`${key(d)}T${pad(9 + (i % 5))}`] = { s: 1800 + i * 10, a: 150 + i, r: 10 };
      project.stats.daily[key(d)] = 3000 + (100 - i) * 40;
    }
    const summary = computeStats(project, lang);
    const host = document.getElementById('host');
    host.replaceChildren();
    const pages = await paginate(reportHtml(project, summary, statsByLanguage(project)), reportCss(project), host).done;
    const list = [...host.querySelectorAll('.pagedjs_page')];
    const box = (p, name) => p.querySelector(`.pagedjs_margin-${name} .pagedjs_margin-content`);
    const after = (el) => (el ? getComputedStyle(el, '::after').content : null);
    return {
      pages,
      topLeft: after(box(list[1] ?? list[0], 'top-left')),
      charts: host.querySelectorAll('.chart-card svg').length,
      splitCharts: [...host.querySelectorAll('.chart-card')].filter((card) => card.dataset.splitFrom || card.dataset.splitTo).length,
      nan: host.innerHTML.includes('NaN'),
      timeline: host.textContent.includes('Parole nel tempo'),
      journey: host.textContent.includes('Dalla creazione alla rilegatura'),
      kicker: host.querySelector('.report-kicker')?.textContent,
    };
  }, { title: 'La città', lang });
}

test('the report of the primary language keeps its seven charts whole', async () => {
  const r = await report('it');
  assert.ok(r.pages >= 3, `only ${r.pages} pages`);
  assert.equal(r.topLeft, '"Scriptor · Statistiche di scrittura"');
  assert.equal(r.charts, 7);
  assert.equal(r.timeline, true);
  assert.equal(r.splitCharts, 0);
  assert.equal(r.nan, false);
  assert.equal(r.kicker, 'Statistiche di scrittura · Italiano');
});

test('the report of a translation leaves out the timeline and the way to binding', async () => {
  const r = await report('en');
  assert.equal(r.kicker, 'Statistiche di scrittura · Inglese');
  assert.equal(r.timeline, false);
  assert.equal(r.journey, false);
  assert.equal(r.nan, false);
});

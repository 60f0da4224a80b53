// The statistics view in a plain browser over a thesis in two languages with a year of generated
// activity and twenty exports: pills and the language table, the data tables, and the PDF report
// laid out in the print preview, with a title made to break out of the page's sheet.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { newPage, setUpForTests } from './harness.mjs';

const env = setUpForTests();
const HOSTILE = '</style><script>alert(1)</script> "x" \\ y';

function thesisFile() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  const key = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  const buckets = {};
  const daily = {};
  for (let i = 0; i < 60; i += 1) {
    const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 2 * i);
    buckets[`${key(day)}T${pad(9 + (i % 6))}`] = { s: 1200 + i * 30, a: 120 + i, r: 8 };
    daily[key(day)] = 6000 - i * 50;
  }
  const exports = Array.from({ length: 20 }, (_, i) => ({ at: now.getTime() - (20 - i) * 3_600_000, format: i % 2 ? 'docx' : 'pdf', final: i === 19 }));
  const para = (text, id) => ({ type: 'paragraph', attrs: { id }, content: [{ type: 'text', text }] });
  const chapters = [1, 2].map((n) => ({
    id: `c${n}`, title: `Capitolo ${n}`, numbered: true,
    content: { type: 'doc', content: Array.from({ length: 4 }, (_, i) => para('La ricerca analizza le fonti della città e del territorio. '.repeat(6), `p${n}${i}`)) },
  }));
  return JSON.stringify({
    format: 'scriptor', version: 1, id: 'statistiche', chapters,
    // No background translation: the page has no network here.
    meta: { title: HOSTILE, languages: { primary: 'it', secondary: ['en'] }, translation: { auto: false }, wordGoal: 20000 },
    stats: { buckets, daily, exports, finalAt: null, freezeLog: [], byLang: {} },
    createdAt: now.getTime() - 130 * 86_400_000, updatedAt: now.getTime(),
  });
}

test('the statistics view switches languages and tables and prints its report', async () => {
  const { context, page, errors } = await newPage(env.browser, 'about:blank');
  try {
    await page.addInitScript((text) => {
      if (!sessionStorage.getItem('stats')) {
        localStorage.setItem('scriptor.autosave', text);
        sessionStorage.setItem('stats', '1');
      }
    }, thesisFile());
    await page.goto(env.url);
    await page.getByRole('button', { name: /^Riprendi/ }).click();
    await page.locator('.thesis-body').first().waitFor();
    await page.getByTitle('Apri le statistiche').click();

    const view = page.getByRole('dialog', { name: 'Statistiche' });
    const pills = view.getByRole('group', { name: 'Lingua delle statistiche' }).getByRole('button');
    await pills.first().waitFor();
    assert.deepEqual(await pills.allTextContents(), ['Italiano · principale', 'Inglese']);
    assert.equal(await view.locator('.stats-table tbody tr').count(), 2);
    await view.getByText('Parole nel tempo').waitFor();

    await pills.nth(1).click();
    await view.getByText('Tempo di correzione').first().waitFor();
    assert.equal(await view.getByText('Parole nel tempo').count(), 0);
    await pills.nth(0).click();

    await view.getByRole('button', { name: 'Tabelle dati' }).click();
    assert.equal(await view.locator('.stats-tables table').count(), 4);
    await view.getByRole('button', { name: 'Grafici' }).click();

    await view.getByRole('button', { name: 'Esporta PDF' }).click();
    const preview = page.getByRole('dialog', { name: 'Statistiche — anteprima PDF' });
    await preview.getByText(/pagine/).waitFor({ timeout: 30_000 });
    const layout = await page.evaluate(() => {
      const host = document.querySelector('.print-pages');
      const pages = [...host.querySelectorAll('.pagedjs_page')];
      const dataPage = pages.find((p) => p.querySelector('.report-data'));
      const margin = (name) => getComputedStyle(pages[1].querySelector(`.pagedjs_margin-${name} .pagedjs_margin-content`), '::after').content;
      return {
        scripts: host.querySelectorAll('script').length,
        title: host.querySelector('h1').textContent,
        dataOpensPage: dataPage.querySelector('h2') === dataPage.querySelector('.report-data h2'),
        exports: host.querySelectorAll('.report-exports tbody tr').length,
        topRight: margin('top-right'),
      };
    });
    assert.equal(layout.scripts, 0);
    assert.equal(layout.title, HOSTILE);
    assert.equal(layout.dataOpensPage, true);
    assert.equal(layout.exports, 15);
    assert.equal(layout.topRight, JSON.stringify(HOSTILE));
    await preview.getByRole('button', { name: 'Chiudi anteprima' }).click();
    await view.waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

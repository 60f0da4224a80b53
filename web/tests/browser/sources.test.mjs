// The bibliography in a plain browser: a source filled in from its DOI by a loopback fake of
// the Crossref works API, cited with a page in a note, then a BibTeX file imported beside it,
// its entries left to right under a right-to-left interface.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { newPage, setUpForTests, webDir } from './harness.mjs';

const env = setUpForTests();

const DOI = '10.1093/mind/LIX.236.433';

// A work as Crossref's /works/{doi} returns it (trimmed to the fields the lookup reads and a few it ignores).
const WORKS = {
  [DOI.toLowerCase()]: {
    DOI,
    type: 'journal-article',
    title: ['Computing Machinery and Intelligence'],
    'container-title': ['Mind'],
    author: [{ given: 'A. M.', family: 'Turing', sequence: 'first', affiliation: [] }],
    issued: { 'date-parts': [[1950, 10, 1]] },
    volume: 'LIX',
    issue: '236',
    page: '433-460',
    publisher: 'Oxford University Press (OUP)',
    'reference-count': 0,
    URL: `https://doi.org/${DOI}`,
  },
};

/** Answers like api.crossref.org: the work in a {status, message} envelope, or a plain 404. */
function startCrossref() {
  const requests = [];
  const server = http.createServer((request, response) => {
    const doi = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname.replace(/^\/works\//, ''));
    requests.push(doi);
    const work = WORKS[doi.toLowerCase()];
    const headers = { 'Access-Control-Allow-Origin': '*' };
    if (!work) {
      response.writeHead(404, { ...headers, 'Content-Type': 'text/plain' }).end('Resource not found.');
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ status: 'ok', 'message-type': 'work', 'message-version': '1.0.0', message: work }));
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({ url: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((done) => server.close(done)) }),
    ),
  );
}

let crossref;
before(async () => {
  crossref = await startCrossref();
});
after(() => crossref.close());

/** A new thesis with the bibliography panel open; the page's calls to Crossref reach the fake. */
async function thesisWithBibliography() {
  const opened = await newPage(env.browser, env.url);
  const { page } = opened;
  await page.route('https://api.crossref.org/**', async (route) => {
    const { pathname, search } = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${crossref.url}${pathname}${search}` }) });
  });
  await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  await page.locator('.thesis-body').click();
  await page.keyboard.type('Una macchina può pensare?');
  await page.getByRole('button', { name: /^Bibliografia/ }).click();
  return { ...opened, panel: page.locator('.sources-panel') };
}

async function addSourceFromIdentifier(page, identifier) {
  await page.getByRole('button', { name: 'Aggiungi fonte' }).click();
  const dialog = page.getByRole('dialog', { name: 'Nuova fonte' });
  await dialog.getByLabel('Incolla un DOI, un ISBN o l’indirizzo di una pagina web').fill(identifier);
  await dialog.getByText('DOI riconosciuto: i dati arrivano da Crossref.').waitFor();
  await dialog.getByRole('button', { name: 'Compila' }).click();
  await dialog.locator('.source-preview').waitFor();
  await dialog.getByRole('button', { name: 'Aggiungi alla bibliografia' }).click();
  await dialog.waitFor({ state: 'detached' });
}

async function citeFromPanel(page, panel, title, locator) {
  await panel.locator('.source-item', { hasText: title }).getByRole('button', { name: 'Cita nel testo' }).click();
  const dialog = page.getByRole('dialog', { name: 'Cita una fonte' });
  await dialog.getByLabel('Pagina', { exact: true }).fill(locator);
  await dialog.getByRole('button', { name: 'Inserisci citazione' }).click();
  await dialog.waitFor({ state: 'detached' });
}

async function importBibliography(page, panel, file) {
  const chooser = page.waitForEvent('filechooser');
  await panel.getByRole('button', { name: 'Importa' }).click();
  await (await chooser).setFiles(file);
}

test('a source from its DOI is cited at page 23 in a note, then xampl.bib is imported beside it', async () => {
  const { context, page, errors, panel } = await thesisWithBibliography();
  try {
    await addSourceFromIdentifier(page, `https://doi.org/${DOI}`);
    assert.deepEqual(crossref.requests, [DOI]);
    const turing = panel.locator('.source-item', { hasText: 'Computing Machinery and Intelligence' });
    await turing.getByText('non citata').waitFor();

    await citeFromPanel(page, panel, 'Computing Machinery and Intelligence', '23');
    const note = page.locator('.page-notes .page-note-cite');
    await note.waitFor();
    assert.match(await note.textContent(), /Turing.*Computing Machinery and Intelligence.*Mind.*1950.*\b23\b/);
    await turing.getByText('citata 1×').waitFor();

    await importBibliography(page, panel, path.join(webDir, 'research', 'fixtures', 'xampl.bib'));
    await page.getByText('31 fonti importate (2 già presenti)').waitFor();
    assert.equal(await panel.locator('.source-item').count(), 32);
    // The imported entries stand beside the cited one, which keeps its count.
    await turing.getByText('citata 1×').waitFor();
    // Under a right-to-left interface the English entries stay left to right, full stop last.
    await page.evaluate(() => { document.documentElement.dir = 'rtl'; });
    const directions = await panel.locator('.source-reference').evaluateAll((entries) => entries.map((entry) => getComputedStyle(entry).direction));
    assert.deepEqual([...new Set(directions)], ['ltr']);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// Proofreading in a plain browser against a loopback LanguageTool: a misspelt word is underlined
// and corrected from its popover, another is added to the personal dictionary, and a repeated
// word glows until it is no longer highlighted. Wiktionary is answered by a route of the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { newPage, setUpForTests } from './harness.mjs';
import { startLanguageToolFake } from './languageToolFake.mjs';

const env = setUpForTests();

const personalWords = async (page) => JSON.parse((await page.evaluate(() => localStorage.getItem('scriptor.appSettings'))) ?? '{}').personalWords;

test('underline, correct, add to the dictionary and stop a repetition highlight', async () => {
  const languageTool = await startLanguageToolFake();
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await context.route(/wiktionary\.org\/w\/api\.php/, (route) =>
      route.fulfill({ contentType: 'application/json', headers: { 'Access-Control-Allow-Origin': '*' }, body: JSON.stringify({ error: { code: 'missingtitle', info: 'missing' } }) }),
    );
    await page.getByTitle('Impostazioni dell’app').click();
    await page.getByRole('tab', { name: 'Correttore e assistente' }).click();
    await page.getByText('Server LanguageTool e account Premium (facoltativo)').click();
    await page.getByLabel('Indirizzo del server').fill(languageTool.url);
    await page.keyboard.press('Escape');

    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi di prova');
    await page.getByLabel('Il tuo nome').fill('Anna Rossi');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    await page.locator('.thesis-body').click();
    await page.keyboard.type('Un erore nel testo di Rossinelli.');

    // 1. The misspelling is underlined and replaced from the popover.
    const misspelt = page.locator('.proof-spelling', { hasText: /^erore$/ });
    await misspelt.waitFor();
    await misspelt.click();
    await page.getByRole('dialog', { name: 'Ortografia' }).getByRole('button', { name: 'errore', exact: true }).click();
    await page.locator('.thesis-body', { hasText: 'Un errore nel testo di Rossinelli.' }).waitFor();
    assert.equal(languageTool.forms[0].form.get('language'), 'it');

    // 2. Another word goes into the personal dictionary and loses its mark.
    const surname = page.locator('.proof-spelling', { hasText: /^Rossinelli$/ });
    await surname.click();
    await page.getByRole('button', { name: 'Aggiungi al dizionario' }).click();
    await surname.waitFor({ state: 'detached' });
    assert.deepEqual(await personalWords(page), ['Rossinelli']);

    // 3. A word used twice within forty words glows, until it is no longer highlighted.
    await page.keyboard.press('End');
    await page.keyboard.type(' Il testo guida la lettura del testo.');
    const repeated = page.locator('.repeat-word', { hasText: /^testo$/ });
    await repeated.first().waitFor();
    assert.equal(await repeated.count(), 3);
    await repeated.first().click();
    const popover = page.getByRole('dialog', { name: 'Ripetizione' });
    await popover.getByText('«testo» ripetuta 3 volte').waitFor();
    await popover.getByRole('button', { name: 'Non evidenziare più' }).click();
    await repeated.first().waitFor({ state: 'detached' });
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
    await languageTool.close();
  }
});

test('in a long chapter the marks near the visible part are drawn, and scrolling draws those it brings', async () => {
  const para = (i) => ({ type: 'paragraph', attrs: { id: `p${i}` }, content: [{ type: 'text', text: `Il metodo del paragrafo ${i} guida il lavoro.` }] });
  const chapter = { id: 'c1', title: 'Lungo', numbered: true, content: { type: 'doc', content: Array.from({ length: 400 }, (_, i) => para(i)) } };
  const now = Date.now();
  const file = JSON.stringify({ format: 'scriptor', version: 1, id: 'ripetizioni', meta: { title: 'Ripetizioni' }, chapters: [chapter], createdAt: now, updatedAt: now });
  const { page, errors } = await newPage(env.browser, 'about:blank');
  try {
    await page.addInitScript(
      ([text, settings]) => {
        if (!sessionStorage.getItem('long')) {
          localStorage.setItem('scriptor.autosave', text);
          localStorage.setItem('scriptor.appSettings', settings);
          sessionStorage.setItem('long', '1');
        }
      },
      [file, JSON.stringify({ spellcheck: 'off', highlightRepetitions: true })],
    );
    await page.goto(env.url);
    await page.getByRole('button', { name: /^Riprendi/ }).click();
    const marks = page.locator('.thesis-body .repeat-word');
    await marks.first().waitFor();
    // Four words stand in every paragraph: all are marked, and only the first paragraphs' marks are drawn.
    const drawn = await marks.count();
    assert.ok(drawn > 0 && drawn < 200, `${drawn} marks drawn`);
    const last = page.locator('.thesis-body p').last().locator('.repeat-word');
    assert.equal(await last.count(), 0);
    await page.locator('.thesis-body p').last().scrollIntoViewIfNeeded();
    await last.first().waitFor();
    assert.deepEqual(await last.allTextContents(), ['metodo', 'paragrafo', 'guida', 'lavoro']);
    assert.ok((await marks.count()) < 200);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

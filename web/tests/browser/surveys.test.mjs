// The surveys dialog in a real engine, over a thesis whose autosave holds a closed survey of
// 450 responses: the results pager and sort, a report inserted at the cursor that redraws when a
// cell is edited and says so when its survey is deleted, and the design of a new questionnaire.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { AUTOSAVE_WAIT_MS, newPage, setUpForTests } from './harness.mjs';

const env = setUpForTests();

function fixtureSurvey() {
  const columns = [
    { key: '_submitted', label: 'Data e ora', kind: 'meta', questionId: '' },
    { key: 'anno', label: 'Anno di corso', kind: 'choice', questionId: 'anno', options: ['Primo', 'Secondo'], other: false },
    { key: 'ore', label: 'Ore di studio', kind: 'number', questionId: 'ore' },
  ];
  const rows = Array.from({ length: 450 }, (_, i) => ({
    id: `r${i}`,
    submittedAt: Date.UTC(2026, 2, 1) + i * 60_000,
    values: { anno: i === 0 ? 'Secondo' : 'Primo', ore: (i % 12) + 1 },
    excluded: false,
  }));
  const style = { palette: 'scriptor', customColor: '#2a78d6', layout: 'full', font: 'thesis', values: 'both', sort: 'original', intro: true, frame: false };
  return {
    id: 'survey-1', title: 'Abitudini di studio', description: '', anonymous: true, deadline: null, status: 'closed', createdAt: 1, updatedAt: 1,
    questions: [
      { id: 'anno', type: 'radio', title: 'Anno di corso', description: '', required: false, options: ['Primo', 'Secondo'], other: false, shuffle: false, low: 1, high: 5, lowLabel: '', highLabel: '', ratingIcon: 'STAR', rows: [] },
    ],
    google: { formId: '1fixtureFormAbcdefghijkl', responderUri: 'https://forms.example/r', account: 'ada@example.org', publishedAt: 1, questionMap: {}, closedAt: 2 },
    data: { columns, rows, fetchedAt: 3 },
    reports: [{ id: 'report-1', title: 'Abitudini', blocks: [{ id: 'b1', key: 'anno', chart: 'hbar', stats: false }], style, filters: [] }],
  };
}

async function openThesisWithSurvey(page) {
  await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi con indagine');
  await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  const body = page.locator('.thesis-body[contenteditable="true"]').first();
  await body.click();
  await page.keyboard.type('Risultati');
  await page.waitForTimeout(AUTOSAVE_WAIT_MS);
  // The survey goes into the autosaved copy as the page reloads, before the page reads it.
  await page.context().addInitScript((survey) => {
    const stored = JSON.parse(localStorage.getItem('scriptor.autosave') ?? 'null');
    if (stored && !stored.surveys?.length) localStorage.setItem('scriptor.autosave', JSON.stringify({ ...stored, surveys: [survey] }));
  }, fixtureSurvey());
  page.once('dialog', (dialog) => void dialog.accept());
  await page.reload();
  await page.getByRole('button', { name: /Riprendi «Tesi con indagine»/ }).click();
  await page.getByText('Risultati').first().waitFor();
}

const surveysDialog = (page) => page.getByRole('dialog', { name: 'Indagini e questionari' });

async function openSurveys(page) {
  await page.getByRole('button', { name: /Indagini e questionari/ }).click();
  return surveysDialog(page);
}

const reportTitles = (page) => page.locator('.survey-report-view .survey-report-chart title').allTextContents();

test('results pages and sort, a report inserted at the cursor that follows the responses, and a deleted survey', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await openThesisWithSurvey(page);
    let dialog = await openSurveys(page);
    const range = dialog.locator('.survey-pager span');
    assert.equal(await range.textContent(), '1–200 / 450');
    await dialog.getByRole('button', { name: '›' }).click();
    assert.equal(await range.textContent(), '201–400 / 450');
    await dialog.getByRole('button', { name: '›' }).click();
    assert.equal(await range.textContent(), '401–450 / 450');

    // Numbers sort as numbers (10 after 9, so 12 leads going down), and the page goes back to the first.
    const header = dialog.locator('th', { hasText: 'Ore di studio' });
    await header.click();
    assert.equal(await range.textContent(), '1–200 / 450');
    await header.click();
    const hours = (await dialog.locator('.survey-table tbody tr td:nth-child(4)').allTextContents()).map(Number);
    assert.deepEqual([...new Set(hours)], [12, 11, 10, 9, 8, 7]);

    // The report goes in at the cursor, in the chapter.
    await dialog.getByRole('tab', { name: 'Report nella tesi' }).click();
    await dialog.getByRole('button', { name: 'Inserisci nella tesi al cursore' }).click();
    await page.locator('.survey-report-view').waitFor();
    assert.deepEqual(await reportTitles(page), ['Primo: 449', 'Secondo: 1']);

    // A cell edited in the table redraws the chapter's figure.
    dialog = await openSurveys(page);
    await dialog.getByRole('tab', { name: 'Risultati' }).click();
    await dialog.locator('.survey-table tbody tr').first().locator('td').nth(2).dblclick();
    await dialog.locator('.survey-table select').selectOption('Primo');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => [...document.querySelectorAll('.survey-report-view title')].some((t) => t.textContent === 'Primo: 450'));

    // Deleting the survey leaves the node saying so.
    dialog = await openSurveys(page);
    await dialog.getByRole('tab', { name: 'Modulo' }).click();
    page.once('dialog', (confirm) => void confirm.accept());
    await dialog.getByRole('button', { name: 'Elimina indagine' }).click();
    await page.keyboard.press('Escape');
    await page.getByText('Indagine non trovata: è stata eliminata?').waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a new questionnaire: three pasted lines become three options, and a radio turned grid keeps them', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi nuova');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    const dialog = await openSurveys(page);
    await dialog.getByRole('button', { name: 'Nuova indagine' }).click();
    const options = dialog.locator('.survey-question').first().locator('.survey-option input');
    await options.first().evaluate((input) => {
      const data = new DataTransfer();
      data.setData('text/plain', 'Molto\r\n\nAbbastanza\nPer niente\n');
      input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    const values = async () => Promise.all((await options.all()).map((input) => input.inputValue()));
    assert.deepEqual(await values(), ['Molto', 'Abbastanza', 'Per niente', 'Opzione 2', 'Opzione 3']);
    await dialog.locator('.survey-question-head select').first().selectOption('grid');
    const grid = dialog.locator('.survey-grid-lists .field');
    assert.deepEqual(await Promise.all((await grid.nth(0).locator('input:not([type])').all()).map((i) => i.inputValue())), ['Riga 1', 'Riga 2']);
    assert.deepEqual(await Promise.all((await grid.nth(1).locator('input:not([type])').all()).map((i) => i.inputValue())), ['Molto', 'Abbastanza', 'Per niente', 'Opzione 2', 'Opzione 3']);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// A thesis in a plain browser: created on the start screen, recovered from the autosave
// after a reload, then protected and unlocked with its password and its recovery code.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { AUTOSAVE_WAIT_MS, newPage, setUpForTests } from './harness.mjs';

const env = setUpForTests();


async function typeInEditor(page, text) {
  const body = page.locator('.thesis-body[contenteditable="true"]').first();
  await body.click();
  await page.keyboard.press('End');
  await page.keyboard.type(text);
  await page.waitForTimeout(AUTOSAVE_WAIT_MS);
}

const storedAutosave = (page) => page.evaluate(() => localStorage.getItem('scriptor.autosave'));

async function reload(page) {
  // Unsaved changes make the browser ask before leaving; the test leaves.
  page.once('dialog', (dialog) => void dialog.accept());
  await page.reload();
  await page.getByRole('heading', { name: 'Nuova tesi' }).waitFor();
}

test('a new thesis is autosaved, recovered, protected and unlocked', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    // The font cards are drawn in fonts the page carries, not in whatever the machine has.
    const carried = await page.evaluate(async () => {
      const families = ['Inter Variable', 'Lora Variable', 'EB Garamond Variable', 'Source Serif 4 Variable', 'Libre Baskerville'];
      const loaded = await Promise.all(families.map((family) => document.fonts.load(`16px "${family}"`, 'Tesi')));
      return families.filter((_, i) => loaded[i].length > 0);
    });
    assert.deepEqual(carried, ['Inter Variable', 'Lora Variable', 'EB Garamond Variable', 'Source Serif 4 Variable', 'Libre Baskerville']);

    // The page's own context menu serves the start screen's fields too.
    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').click({ button: 'right' });
    await page.getByRole('menu').waitFor();
    await page.keyboard.press('Escape');
    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi di prova');
    await page.getByLabel('Il tuo nome').fill('Anna Rossi');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    await typeInEditor(page, 'Primo paragrafo ritrovato');
    assert.match((await storedAutosave(page)) ?? '', /^\{"format":"scriptor".*Primo paragrafo ritrovato/);
    assert.equal(await page.title(), '• Tesi di prova — Scriptor');

    await reload(page);
    await page.getByRole('button', { name: /Riprendi «Tesi di prova»/ }).click();
    await page.getByText('Primo paragrafo ritrovato').waitFor();

    // Protect it: the browser downloads the sealed file and shows the recovery code.
    await page.keyboard.press('Control+,');
    await page.getByRole('button', { name: 'Proteggi con una password' }).click();
    const protection = page.getByRole('dialog', { name: 'Proteggi la tesi con una password' });
    await protection.locator('input[type=password]').nth(0).fill(' parola segreta');
    await protection.locator('input[type=password]').nth(1).fill(' parola segreta');
    await protection.getByLabel('Promemoria (facoltativo, non è la password)').fill('con lo spazio');
    await protection.getByRole('checkbox').check();
    const download = page.waitForEvent('download');
    await protection.getByRole('button', { name: 'Proteggi la tesi' }).click();
    assert.match((await download).suggestedFilename(), /^Tesi-di-prova\.scriptor$/);
    const code = (await page.getByTestId('recovery-code').textContent()).trim();
    assert.match(code, /^([A-Z0-9]{5}-){6}[A-Z0-9]{2}$/);
    await page.getByRole('button', { name: 'Fatto, l’ho salvato' }).click();
    await page.keyboard.press('Escape');

    await typeInEditor(page, ' e cifrato');
    const sealed = await storedAutosave(page);
    assert.match(sealed, /^\{"scriptor":"encrypted","v":1,/);
    assert.doesNotMatch(sealed, /Primo paragrafo/);

    // Unlock with the password: a wrong one is reported in the dialog, not as a toast.
    await reload(page);
    await page.getByRole('button', { name: 'Riprendi la tesi protetta' }).click();
    const unlock = page.getByRole('dialog', { name: 'Tesi protetta' });
    await unlock.getByText('Promemoria: con lo spazio').waitFor();
    await unlock.locator('input[type=password]').fill('parola segreta');
    await unlock.getByRole('button', { name: 'Apri' }).click();
    await unlock.getByText('Password non corretta.').waitFor();
    await unlock.locator('input[type=password]').fill(' parola segreta');
    await unlock.getByRole('button', { name: 'Apri' }).click();
    await page.getByText('Primo paragrafo ritrovato e cifrato').waitFor();

    // And with the recovery code, typed in lower case without dashes.
    await reload(page);
    await page.getByRole('button', { name: 'Riprendi la tesi protetta' }).click();
    await unlock.getByRole('button', { name: 'Ho dimenticato la password → usa il codice di recupero' }).click();
    await unlock.getByLabel('Codice di recupero').fill(code.replace(/-/g, '').toLowerCase());
    await unlock.getByRole('button', { name: 'Apri' }).click();
    await page.getByText('Primo paragrafo ritrovato e cifrato').waitFor();

    assert.deepEqual(errors.filter((error) => !/favicon/.test(error)), []);
  } finally {
    await context.close();
  }
});

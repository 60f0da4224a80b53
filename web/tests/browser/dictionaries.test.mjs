// Dictionaries in a plain browser: a Hunspell pair chosen from disk is stored in IndexedDB and
// listed, switched off in the settings, then deleted with its stored words.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { newPage, setUpForTests } from './harness.mjs';

const env = setUpForTests();

const storedIds = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('scriptor-dictionaries', 1);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const keys = open.result.transaction('data').objectStore('data').getAllKeys();
          keys.onsuccess = () => resolve(keys.result);
        };
      }),
  );

const storedDictionaries = async (page) => JSON.parse((await page.evaluate(() => localStorage.getItem('scriptor.appSettings'))) ?? '{}').customDicts;

test('import a dictionary, switch it off, delete it', async () => {
  const { page, errors } = await newPage(env.browser, env.url);
  try {
    await page.getByTitle('Impostazioni dell’app').click();
    await page.getByRole('tab', { name: 'Correttore e assistente' }).click();
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Carica da file…' }).click();
    await (await chooser).setFiles(['/usr/share/hunspell/it_IT.dic', '/usr/share/hunspell/it_IT.aff']);
    await page.getByRole('status').filter({ hasText: /^Aggiunto: it_IT \(\d+\.\d{3} parole\)$/ }).waitFor();

    const [added] = await storedDictionaries(page);
    assert.equal(added.format, 'hunspell');
    assert.deepEqual(await storedIds(page), [added.id]);

    await page.getByRole('switch', { name: 'Attivo' }).click();
    await page.getByRole('switch', { name: 'Spento' }).waitFor();
    assert.equal((await storedDictionaries(page))[0].enabled, false);

    await page.getByRole('button', { name: 'Elimina' }).click();
    await page.locator('.dictionary-row').waitFor({ state: 'detached' });
    assert.deepEqual(await storedDictionaries(page), []);
    assert.deepEqual(await storedIds(page), []);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

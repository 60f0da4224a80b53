// Background translation in a plain browser against a stand-in for MyMemory: a language added in
// the settings fills in by itself, a hand correction is kept and flagged when the Italian under it
// changes, and all of it comes back after a reload.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { AUTOSAVE_WAIT_MS, newPage, setUpForTests } from './harness.mjs';
import { startMyMemoryFake } from './mymemoryFake.mjs';

const env = setUpForTests();
const fake = {};
before(async () => Object.assign(fake, await startMyMemoryFake()));
after(async () => fake.close?.());

const pill = (page, badge) => page.locator('.language-pill', { hasText: badge });

test('an added language translates itself, keeps a hand correction and flags it when the source changes', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  // The product asks the real service; here the stand-in answers in its place.
  await context.route('https://api.mymemory.translated.net/**', async (route) => {
    const asked = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${fake.url}${asked.pathname}${asked.search}` }) });
  });
  try {
    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi in due lingue');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    await page.locator('.thesis-body').click();
    await page.keyboard.type('La tesi studia le città italiane.');

    await page.getByTitle('Dati della tesi').click();
    await page.getByRole('dialog').getByRole('tab', { name: 'Lingue', exact: true }).click();
    await page.getByLabel(/^Aggiungi una lingua/).selectOption('en');
    await page.getByRole('button', { name: 'Aggiungi', exact: true }).click();
    await page.keyboard.press('Escape');

    // 1. The English pill fills up by itself.
    await pill(page, 'EN').filter({ hasText: '100%' }).waitFor({ timeout: 20_000 });
    assert.ok(fake.queries.includes('La tesi studia le città italiane.'), fake.queries.join(' | '));
    assert.equal(await page.getByRole('tablist', { name: 'Lingue della tesi' }).getByRole('tab').count(), 2);

    // 2. A word corrected in English, then the Italian edited: one correction to review.
    await pill(page, 'EN').click();
    const english = page.locator('.thesis-body p', { hasText: 'EN: La tesi studia' });
    await english.click();
    await page.keyboard.press('End');
    await page.keyboard.type(' Corrected');
    await page.waitForTimeout(600);
    await pill(page, 'IT').click();
    await page.locator('.thesis-body p', { hasText: 'La tesi studia le città italiane.' }).click();
    await page.keyboard.press('End');
    await page.keyboard.type(' Oggi.');
    await pill(page, 'EN').locator('.pill-counter').filter({ hasText: '1' }).waitFor();
    assert.match(await pill(page, 'EN').getAttribute('title'), /1 correzioni da rivedere: l’originale è cambiato/);

    // 3. After a reload everything is still there.
    await page.waitForTimeout(AUTOSAVE_WAIT_MS);
    await page.reload();
    await page.getByRole('button', { name: /Riprendi «Tesi in due lingue»/ }).click();
    await pill(page, 'EN').locator('.pill-counter').filter({ hasText: '1' }).waitFor();
    await pill(page, 'EN').click();
    await page.locator('.thesis-body p', { hasText: 'EN: La tesi studia le città italiane. Corrected' }).waitFor();
    assert.equal(await page.locator('.thesis-body p[data-outdated="true"]').count(), 1);
    await pill(page, 'IT').click();
    await page.locator('.thesis-body p', { hasText: 'La tesi studia le città italiane. Oggi.' }).waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// The free-image search against a stand-in for Openverse, and the image editor on a stored
// picture: what each stores is read back from the autosave and checked with identify.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { AUTOSAVE_WAIT_MS, newPage, setUpForTests } from './harness.mjs';
import { startOpenverseFake } from './openverseFake.mjs';

const env = setUpForTests();
const fake = {};
before(async () => Object.assign(fake, await startOpenverseFake()));
after(async () => fake.close?.());

async function startThesis(page) {
  await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi con immagini');
  await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  await page.locator('.thesis-body').waitFor();
  await page.getByRole('button', { name: /^Immagini/ }).click();
}

async function autosavedProject(page) {
  await page.waitForTimeout(AUTOSAVE_WAIT_MS);
  return JSON.parse(await page.evaluate(() => localStorage.getItem('scriptor.autosave')));
}

function identify(dataUrl) {
  return execFileSync('identify', ['-format', '%m %w %h', '-'], { input: Buffer.from(dataUrl.split(',')[1], 'base64'), encoding: 'utf8' });
}

test('search, a second page, and a result inserted as a figure with its licence verified', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  // The product asks the real service; here the stand-in answers in its place.
  await context.route('https://api.openverse.org/**', async (route) => {
    const asked = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${fake.url}${asked.pathname}${asked.search}` }) });
  });
  try {
    await startThesis(page);
    await page.getByRole('button', { name: 'Cerca immagini libere' }).click();
    const dialog = page.getByRole('dialog', { name: 'Cerca immagini con licenza libera' });
    await dialog.getByLabel('Uso previsto').selectOption('commercial');
    await dialog.getByRole('searchbox').fill(' piazza del Campo ');
    await dialog.getByRole('searchbox').press('Enter');
    // The result without a web address for its picture is left out.
    await dialog.locator('.search-card').nth(18).waitFor();
    assert.equal(await dialog.locator('.search-card').count(), 19);
    assert.equal(await dialog.getByText('Senza titolo').count(), 1);
    await dialog.getByRole('button', { name: 'Altri risultati' }).click();
    await dialog.locator('.search-card').nth(23).waitFor();
    assert.equal(await dialog.getByRole('button', { name: 'Altri risultati' }).count(), 0);
    assert.deepEqual(fake.queries, [
      '?q=piazza+del+Campo&page_size=20&page=1&mature=false&license_type=commercial%2Cmodification',
      '?q=piazza+del+Campo&page_size=20&page=2&mature=false&license_type=commercial%2Cmodification',
    ]);
    // Thumbnails reach the page as blobs of its own, never as remote addresses.
    await dialog.locator('.search-thumb img').first().waitFor();
    assert.match(await dialog.locator('.search-thumb img').first().getAttribute('src'), /^blob:/);

    // The 21st result's full picture is missing: its thumbnail is stored instead.
    const card = dialog.locator('.search-card', { hasText: 'Piazza 21' });
    await card.getByRole('button', { name: 'Inserisci' }).click();
    await page.getByText('Immagine aggiunta (CC BY-SA, 12)').waitFor();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('.thesis-body .figure-view').waitFor();
    assert.equal(await page.locator('.thesis-body .figure-credit').textContent(), ' (12, CC BY-SA, via flickr.com)');

    const project = await autosavedProject(page);
    const [image] = project.images;
    assert.deepEqual(
      [image.name, image.license, image.licenseVerified, image.author, image.sourceUrl, image.licenseUrl, image.width, image.height],
      ['Piazza 21', 'by-sa', true, '12', 'https://www.flickr.com/photos/x/21', 'https://creativecommons.org/licenses/by-sa/2.0/', 160, 120],
    );
    assert.equal(identify(image.src), 'JPEG 160 120');
    // The missing full picture is the one failure the page may report.
    assert.deepEqual(errors.filter((e) => !/status of 404/.test(e)), []);
  } finally {
    await context.close();
  }
});

test('the editor turns and crops a PNG, which stays a PNG in every figure', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'scriptor-edit-'));
  const file = path.join(dir, 'schema.png');
  execFileSync('convert', ['-size', '400x200', 'gradient:#f00-#00f', file]);
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await startThesis(page);
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Da file' }).click();
    await (await chooser).setFiles(file);
    await page.getByText('400 × 200 px', { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Inserisci', exact: true }).click();
    await page.locator('.thesis-body .figure-view').waitFor();

    await page.getByRole('button', { name: 'Modifica', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Modifica immagine — schema' });
    await dialog.locator('.crop-box').waitFor();
    const apply = dialog.getByRole('button', { name: 'Applica modifiche' });
    assert.equal(await apply.isDisabled(), true);
    await dialog.getByRole('button', { name: 'Ruota a destra' }).click();
    await dialog.getByRole('button', { name: '16:9' }).click();
    // Turned, the picture is 200 × 400; a 16:9 box on it is full width.
    await apply.click();
    await page.getByText('Immagine modificata: le figure nel testo sono aggiornate').waitFor();

    const project = await autosavedProject(page);
    const [image] = project.images;
    assert.deepEqual([image.width, image.height], [200, 113]);
    assert.equal(identify(image.src), 'PNG 200 113');
    assert.equal(await page.getByText('200 × 113 px', { exact: false }).count(), 1);
    assert.equal(await page.locator('.thesis-body .figure-view img').getAttribute('src'), image.src);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

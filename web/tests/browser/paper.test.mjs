// The paper colour in a plain browser: from the toolbar swatch to the paper box, "Foglio scuro"
// turns the sheet dark and its text, running heads and note numbers light.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { newPage, setUpForTests } from './harness.mjs';

const env = setUpForTests();

/** Perceived lightness 0-255 of a computed CSS colour "rgb(r, g, b)". */
function lightness(cssColor) {
  const [r, g, b] = cssColor.match(/\d+(\.\d+)?/g).map(Number);
  return 0.299 * r + 0.587 * g + 0.114 * b;
}

test('dark paper chosen in the settings gives the sheet light text', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi su carta scura');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    await page.locator('.thesis-body[contenteditable="true"]').first().click();
    await page.getByRole('button', { name: /^Nota a piè di pagina/ }).click();
    await page.keyboard.type('Una nota');

    const sheetColors = () =>
      page.locator('.page-sheet').evaluate((sheet) => {
        const style = (selector) => getComputedStyle(sheet.querySelector(selector) ?? sheet);
        return {
          background: getComputedStyle(sheet).backgroundColor,
          text: getComputedStyle(sheet).color,
          title: style('.chapter-title').color,
          band: style('.page-band').color,
          note: style('.page-note-text').color,
          noteNumber: style('.page-note-number').color,
        };
      });
    const before = await sheetColors();
    assert.equal(before.background, 'rgb(255, 255, 255)');
    assert.ok(lightness(before.text) < 60, before.text);

    await page.getByRole('button', { name: 'Colore del foglio' }).click();
    const box = page.locator('#colore-foglio');
    await box.waitFor();
    await box.getByRole('button', { name: 'Colore libero' }).click();
    await box.getByRole('button', { name: 'Foglio scuro' }).click();
    await box.getByText('Foglio scuro: il testo diventa chiaro per restare leggibile.').waitFor();
    await page.getByRole('button', { name: 'Fatto' }).click();

    const after = await sheetColors();
    assert.equal(after.background, 'rgb(30, 33, 40)');
    assert.equal(after.text, 'rgb(236, 233, 225)');
    for (const [part, color] of Object.entries(after)) {
      if (part !== 'background') assert.ok(lightness(color) > 140, `${part} is ${color} on dark paper`);
    }
    const swatch = await page.getByRole('button', { name: 'Colore del foglio' }).evaluate((b) => getComputedStyle(b).backgroundColor);
    assert.equal(swatch, 'rgb(30, 33, 40)');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

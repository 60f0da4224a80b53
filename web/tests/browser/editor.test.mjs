// The chapter editor in a plain browser: a typed paragraph, a footnote and a cross-reference,
// a chapter dragged to the top with its numbered title rewritten, and all of it found again
// after a reload from the autosave.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { AUTOSAVE_WAIT_MS, newPage, setUpForTests } from './harness.mjs';

const env = setUpForTests();


/** The chapter list once the workspace is on screen. */
async function chapterTitles(page) {
  const names = page.locator('.chapter-list .chapter-name');
  await names.first().waitFor();
  return names.allTextContents();
}

/** Drags a chapter row by its grip onto another row, in small steps as a hand would. */
async function dragChapter(page, fromIndex, toIndex) {
  const grips = page.locator('.chapter-list .chapter-grip');
  const from = await grips.nth(fromIndex).boundingBox();
  const to = await page.locator('.chapter-list .chapter-row').nth(toIndex).boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  const targetY = to.y + to.height / 4;
  for (let i = 1; i <= 12; i += 1) {
    await page.mouse.move(from.x + from.width / 2, from.y + ((targetY - from.y) * i) / 12);
    await page.waitForTimeout(16);
  }
  await page.mouse.up();
}

test('typing, a footnote, a cross-reference and a chapter move survive a reload', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi del redattore');
    await page.getByLabel('Il tuo nome').fill('Anna Rossi');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    assert.deepEqual(await chapterTitles(page), ['Introduzione', 'Primo capitolo', 'Conclusioni']);

    // A new numbered chapter after "Primo capitolo", titled with its number.
    await page.locator('.chapter-list .chapter-row').nth(1).click();
    await page.getByRole('button', { name: 'Aggiungi capitolo dopo quello aperto' }).click();
    const title = page.getByLabel('Titolo del capitolo');
    await title.fill('2. Metodo');
    await title.press('Enter');

    // Typing goes to the body (Enter in the title moved the cursor there).
    await page.keyboard.type('Il metodo segue il capitolo precedente');
    await page.getByRole('button', { name: /^Nota a piè di pagina/ }).click();
    const noteField = page.locator('.page-note-text').first();
    await noteField.waitFor();
    await assert.doesNotReject(() => page.waitForFunction(() => document.activeElement?.classList.contains('page-note-text')));
    await page.keyboard.type('Una nota sul metodo');

    await page.locator('.thesis-body').click();
    await page.keyboard.press('End');
    await page.keyboard.type(' (vedi ');
    await page.getByRole('button', { name: /^Rimando interno/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Inserisci un rimando interno' });
    await dialog.getByRole('button', { name: /Capitolo 1.*Primo capitolo/ }).click();
    // The editor takes the focus back on the next frame, as a hand would wait for it.
    await page.waitForFunction(() => document.activeElement?.closest('.thesis-body') !== null);
    await page.keyboard.type(').');
    const xref = page.locator('.thesis-body .xref-chip');
    assert.equal(await xref.textContent(), 'Capitolo 1');
    assert.equal(await page.locator('.thesis-body .note-chip').textContent(), '1');

    // The third chapter (the new one) to the top: numbers and numbered titles follow.
    assert.deepEqual(await chapterTitles(page), ['Introduzione', 'Primo capitolo', '2. Metodo', 'Conclusioni']);
    await dragChapter(page, 2, 0);
    await page.waitForFunction(() => document.querySelector('.chapter-list .chapter-name')?.textContent === '1. Metodo');
    assert.deepEqual(await chapterTitles(page), ['1. Metodo', 'Introduzione', 'Secondo capitolo', 'Conclusioni']);
    assert.equal(await xref.textContent(), 'Capitolo 2');

    await page.waitForTimeout(AUTOSAVE_WAIT_MS);
    page.once('dialog', (d) => void d.accept());
    await page.reload();
    await page.getByRole('button', { name: /Riprendi «Tesi del redattore»/ }).click();
    assert.deepEqual(await chapterTitles(page), ['1. Metodo', 'Introduzione', 'Secondo capitolo', 'Conclusioni']);
    await page.locator('.chapter-list .chapter-row').nth(0).click();
    await page.getByText('Il metodo segue il capitolo precedente').waitFor();
    assert.equal(await page.locator('.thesis-body .xref-chip').textContent(), 'Capitolo 2');
    assert.equal(await page.locator('.page-note-text').first().inputValue(), 'Una nota sul metodo');
    assert.match(await page.locator('.thesis-body').textContent(), /\(vedi Capitolo 2\s?\)\./);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a link in a frozen thesis keeps the application on screen when clicked', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    const thesis = {
      format: 'scriptor',
      title: 'Tesi consegnata',
      frozen: { at: Date.now(), salt: '', pinHash: '' },
      chapters: [
        {
          id: 'c1',
          title: 'Introduzione',
          content: {
            type: 'doc',
            content: [
              {
                type: 'paragraph',
                attrs: { id: 'p1' },
                content: [{ type: 'text', text: 'Vedi il sito', marks: [{ type: 'link', attrs: { href: 'https://example.org/' } }] }],
              },
            ],
          },
        },
      ],
    };
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Apri una tesi' }).click();
    await (await chooser).setFiles({ name: 'consegnata.scriptor', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(thesis)) });
    const link = page.locator('.thesis-body a[href="https://example.org/"]');
    await link.waitFor();
    assert.equal(await page.locator('.thesis-body').getAttribute('contenteditable'), 'false');
    await link.click();
    await page.waitForTimeout(300);
    assert.equal(page.url(), env.url);
    await page.locator('.chapter-list .chapter-name').first().waitFor();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

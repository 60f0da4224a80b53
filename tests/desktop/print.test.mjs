// Printing from the real window: the print dialog opens the paginated preview, the window takes
// the export name as its title, and Escape closes the preview and gives the window its title back.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApp } from './harness.mjs';

let folder;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'scriptor-print-'));
});
after(async () => {
  await rm(folder, { recursive: true, force: true });
});

const paragraphs = (chapter, n) =>
  Array.from({ length: n }, (_, i) => ({
    type: 'paragraph',
    attrs: { id: `p${chapter}x${String(i).padStart(6, '0')}` },
    content: [{ type: 'text', text: `Capitolo ${chapter}, paragrafo ${i}. ${'Una frase di prova che riempie la riga. '.repeat(12)}` }],
  }));

const clickButton = (label) => `
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(label)});
  if (!button || button.disabled) return false;
  button.click();
  return true;`;

test('a 20-page thesis previews in the window under its export name, and Escape gives the title back', async () => {
  const file = path.join(folder, 'stampa.scriptor');
  const chapters = [1, 2, 3].map((n) => ({ id: `cap000000${n}`, title: `Capitolo ${n}`, numbered: true, content: { type: 'doc', content: paragraphs(n, 20) } }));
  await writeFile(file, JSON.stringify({
    format: 'scriptor', version: 1, id: 'tesi000002', meta: { title: 'Tesi stampata', includeToc: true }, layout: { paper: 'B5' }, chapters,
  }));
  const app = await startApp({ args: [file] });
  try {
    assert.ok(await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes('Capitolo 1, paragrafo 0'), 8000));
    const titleBefore = await app.run('return document.title;');
    await app.run("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));");
    assert.ok(await app.waitFor(() => app.run(clickButton('Anteprima e stampa')), 5000), 'print dialog');
    const status = await app.waitFor(async () => {
      const text = await app.run("return document.querySelector('.print-status')?.textContent ?? '';");
      return /^\d+ pagine · /.test(text) ? text : false;
    }, 20000);
    assert.ok(status, 'the preview became ready');
    const pages = Number(status.match(/^(\d+)/)[1]);
    assert.ok(pages >= 20 && pages <= 40, `${pages} pages`);
    assert.equal(await app.run('return document.title;'), 'Tesi stampata');

    assert.equal(await app.run("return document.body.classList.contains('is-printing');"), true);

    await app.run("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));");
    assert.ok(await app.waitFor(async () => (await app.run("return !document.querySelector('.print-overlay');")), 3000));
    assert.equal(await app.run('return document.title;'), titleBefore);
    assert.equal(await app.run("return document.body.classList.contains('is-printing');"), false);
  } finally {
    await app.close();
  }
});

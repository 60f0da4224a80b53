// Typing in the real window: keystrokes and a footnote reach the store (the window title marks
// the change), then the autosave file and the thesis file on disk.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApp } from './harness.mjs';

const KEY_END = '\uE010';
const AUTOSAVE_WAIT_MS = 6000;

let folder;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'scriptor-editor-'));
});
after(async () => {
  await rm(folder, { recursive: true, force: true });
});

async function elementId(app, selector) {
  const { ELEMENT, ...rest } = await app.webdriver('POST', '/element', { using: 'css selector', value: selector });
  return ELEMENT ?? Object.values(rest)[0];
}

test('typing and a footnote in the desktop window reach the autosave and the thesis file', async () => {
  const file = path.join(folder, 'editor.scriptor');
  const content = { type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'par0000001' }, content: [{ type: 'text', text: 'Inizio.' }] }] };
  await writeFile(
    file,
    JSON.stringify({ format: 'scriptor', version: 1, id: 'tesi000001', meta: { title: 'Tesi scritta' }, chapters: [{ id: 'cap0000001', title: 'Uno', numbered: true, content }] }),
  );
  const app = await startApp({ args: [file] });
  try {
    const ready = await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes('Inizio.'), 8000);
    assert.ok(ready, 'the thesis did not open');
    const body = await elementId(app, '.thesis-body');
    await app.webdriver('POST', `/element/${body}/click`, {});
    await app.webdriver('POST', `/element/${body}/value`, { text: `${KEY_END} Scritto nella finestra.` });
    await app.run(`[...document.querySelectorAll('button')].find((b) => b.title.startsWith('Nota a piè di pagina')).click();`);
    const focusedNote = await app.waitFor(() => app.run("return document.activeElement?.classList.contains('page-note-text') ?? false;"), 3000);
    assert.ok(focusedNote, 'the new footnote did not take the focus');
    const note = await elementId(app, '.page-note-text');
    await app.webdriver('POST', `/element/${note}/value`, { text: 'Nota dalla finestra' });

    const marked = await app.waitFor(async () => (await app.run('return document.title;')).startsWith('•'), 3000);
    assert.ok(marked, 'the store was never marked as changed');
    const stored = await app.waitFor(async () => {
      const autosave = await readFile(path.join(app.dirs.appData, 'autosave.scriptor'), 'utf8').catch(() => '');
      return autosave.includes('Scritto nella finestra.') && autosave.includes('"text":"Nota dalla finestra"');
    }, AUTOSAVE_WAIT_MS);
    assert.ok(stored, 'the autosave never held the typed text and the note');
    // The thesis's own file is written right after the autosave copy.
    let saved = '';
    await app.waitFor(async () => (saved = await readFile(file, 'utf8')).includes('Scritto nella finestra.'), 3000);
    assert.match(saved, /Inizio\. Scritto nella finestra\./);
    assert.match(saved, /"type":"footnote","attrs":\{"id":"[A-Za-z0-9_-]{10}","text":"Nota dalla finestra"\}/);
  } finally {
    await app.close();
  }
});

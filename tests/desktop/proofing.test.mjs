// Proofreading in the real window: a loopback LanguageTool (reached through the shell's proxy)
// underlines a misspelt word, the popover's correction replaces it, and the corrected text
// reaches the autosave.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { startLanguageToolFake } from '../../web/tests/browser/languageToolFake.mjs';
import { startApp } from './harness.mjs';

const AUTOSAVE_WAIT_MS = 8000;

test('a LanguageTool underline corrected from its popover reaches the autosave', async () => {
  const languageTool = await startLanguageToolFake();
  const app = await startApp({
    setup: async (dirs) => {
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify({ ltServer: languageTool.url, highlightRepetitions: false }));
      const content = { type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'par0000001' }, content: [{ type: 'text', text: 'Un erore nel capitolo.' }] }] };
      await writeFile(
        path.join(dirs.root, 'tesi.scriptor'),
        JSON.stringify({ format: 'scriptor', version: 1, id: 'tesi000001', meta: { title: 'Tesi corretta' }, chapters: [{ id: 'cap0000001', title: 'Uno', numbered: true, content }] }),
      );
    },
    args: (dirs) => [path.join(dirs.root, 'tesi.scriptor')],
  });
  try {
    const underlined = await app.waitFor(async () => (await app.run("return document.querySelector('.proof-spelling')?.textContent ?? '';")) === 'erore', 10000);
    assert.ok(underlined, 'the misspelt word was never underlined');
    assert.equal(languageTool.forms[0].form.get('text'), 'Un erore nel capitolo.');

    const mark = await app.element('.proof-spelling');
    await app.webdriver('POST', `/element/${mark}/click`, {});
    const opened = await app.waitFor(() => app.run("return !!document.querySelector('.proof-popover');"), 3000);
    assert.ok(opened, 'the popover did not open');
    await app.run("[...document.querySelectorAll('.proof-popover button')].find((b) => b.textContent === 'errore').click();");

    const stored = await app.waitFor(async () => {
      const autosave = await readFile(path.join(app.dirs.appData, 'autosave.scriptor'), 'utf8').catch(() => '');
      return autosave.includes('Un errore nel capitolo.');
    }, AUTOSAVE_WAIT_MS);
    assert.ok(stored, 'the correction never reached the autosave');
  } finally {
    await app.close();
    await languageTool.close();
  }
});

// Reading aloud in the real window with the web view's own voices: an English chapter is read
// sentence by sentence into the test sound server, the sentence being read highlighted until
// "Ferma"; a thesis in a language without system voices says so in the status strip and in the
// voice settings, where the system's recognition, missing here, is offered disabled.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { startApp } from './harness.mjs';
import { startSoundServer } from './soundServer.mjs';

async function startOnThesis({ id, language, text, env = {} }) {
  const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-read-aloud-'));
  const file = path.join(folder, 'Tesi.scriptor');
  const content = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] };
  const meta = { title: 'Voci', languages: { primary: language, secondary: [] } };
  await writeFile(file, JSON.stringify({ format: 'scriptor', version: 1, id, meta, chapters: [{ id: 'c1', title: 'One', numbered: false, content }] }));
  const app = await startApp({
    args: [file],
    env,
    setup: async (dirs) => {
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify({ ttsEngine: 'system' }));
    },
  });
  return { app, folder };
}

// Page-side helpers: wait for an element, press a toolbar or menu button by its name.
const PAGE_HELPERS = `
  const until = async (find, ms = 10000) => {
    for (let waited = 0; waited < ms; waited += 50) {
      const found = find();
      if (found) return found;
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error('timed out waiting in the page');
  };
  const named = (selector, name) => [...document.querySelectorAll(selector)].find((b) => (b.getAttribute('aria-label') ?? b.textContent).startsWith(name));
  const press = (button) => {
    button.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    button.click();
  };
  const openReadMenu = async () => {
    press(await until(() => named('.editor-toolbar button', 'Leggi ad alta voce')));
    return until(() => document.querySelector('.voice-menu'));
  };
`;

async function withApp(options, body) {
  const { app, folder } = await startOnThesis(options);
  try {
    await app.waitFor(() => app.run('return !!document.querySelector(".thesis-body")'), 10000);
    await body(app);
  } finally {
    await app.close();
    await rm(folder, { recursive: true, force: true });
  }
}

test('reading the open chapter highlights its first sentence, then its second, until Ferma', async () => {
  // Spoken for real: without a sound server the web view ends every utterance at once. The
  // chapter's title is read first, so the two sentences are the second and third utterances.
  const sound = await startSoundServer();
  try {
    const text = 'The first sentence is short. The second sentence follows it.';
    await withApp({ id: 'tesi000103', language: 'en', text, env: sound.env }, async (app) => {
      const result = await app.run(
        `${PAGE_HELPERS}
         // The spelling marks may cut the highlight into several pieces.
         const reading = () => [...document.querySelectorAll('.thesis-body .reading-now')].map((piece) => piece.textContent).join('').trim() || null;
         await openReadMenu();
         press(named('.voice-menu button', 'Il capitolo aperto'));
         const first = await until(reading, 15000);
         const second = await until(() => (reading() !== first ? reading() : null), 20000);
         press(await until(() => named('.voice-status button', 'Ferma')));
         await until(() => reading() === null && !document.querySelector('.voice-status'));
         return { first, second };
        `,
      );
      assert.deepEqual(result, { first: 'The first sentence is short.', second: 'The second sentence follows it.' });
    });
  } finally {
    await sound.close();
  }
});

test('an Italian thesis with English voices only has no system voice to read it', async () => {
  await withApp({ id: 'tesi000102', language: 'it', text: 'Una frase in italiano.' }, async (app) => {
    const result = await app.run(
      `${PAGE_HELPERS}
       await openReadMenu();
       press(named('.voice-menu button', 'Il capitolo aperto'));
       const error = await until(() => document.querySelector('.voice-status-error'));
       const strip = error.textContent;
       await openReadMenu();
       press(named('.voice-menu button', 'Voce e velocità'));
       const row = await until(() => document.querySelector('.voice-language-missing'));
       const sample = [...row.parentElement.querySelectorAll('button')].find((b) => b.textContent === 'Prova');
       const system = named('.voice-card', 'Riconoscimento del sistema');
       return {
         strip, row: row.textContent, sampleDisabled: sample.disabled, voices: speechSynthesis.getVoices().map((v) => v.lang),
         systemCard: { disabled: system.disabled, text: system.querySelector('span').textContent },
       };
      `,
    );
    assert.ok(result.voices.length > 0 && result.voices.every((lang) => lang.startsWith('en')), `voices: ${result.voices}`);
    assert.match(result.strip, /^Nessuna voce del sistema per questa lingua: installane una/);
    assert.match(result.row, /^Nessuna voce del sistema per questa lingua\. /);
    assert.equal(result.sampleDisabled, true);
    assert.deepEqual(result.systemCard, { disabled: true, text: 'Non disponibile su questo computer.' });
  });
});

// Opening a thesis never writes it: not a sound file whose blocks still lack ids, and not a
// damaged one, which opens with every readable text and a notice. Only a change of the
// student's is saved.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApp } from './harness.mjs';

// Past the autosave's 2 s wait, which would have written the file by now.
const AUTOSAVE_MARGIN_MS = 3500;

let folder;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'scriptor-opening-'));
});
after(async () => {
  await rm(folder, { recursive: true, force: true });
});

const paragraph = (text) => ({ type: 'paragraph', content: [{ type: 'text', text }] });

const CASES = [
  {
    name: 'a sound thesis whose paragraphs carry no block ids',
    chapters: [{ id: 'cap0000001', title: 'Introduzione', content: { type: 'doc', content: [paragraph('Senza identificativi.')] } }],
    shows: 'Senza identificativi.',
  },
  {
    name: 'a damaged thesis',
    chapters: [1, 'Un capitolo rimasto solo testo.', null, { content: 'abc' }],
    shows: 'Un capitolo rimasto solo testo.',
    notice: 'Il file era danneggiato',
  },
];

for (const { name, chapters, shows, notice } of CASES) {
  test(`opening ${name} leaves its file untouched`, async () => {
    const file = path.join(folder, `${name.replace(/\W+/g, '-')}.scriptor`);
    const text = JSON.stringify({ format: 'scriptor', version: 1, id: 'tesi000001', meta: { title: 'Tesi' }, chapters });
    await writeFile(file, text);
    const app = await startApp({ args: [file] });
    try {
      const pageText = () => app.run('return document.body.innerText;');
      assert.ok(await app.waitFor(async () => (await pageText()).includes(shows), 8000), await pageText());
      if (notice) assert.match(await pageText(), new RegExp(notice));
      await new Promise((resolve) => setTimeout(resolve, AUTOSAVE_MARGIN_MS));
      assert.equal(await readFile(file, 'utf8'), text);
    } finally {
      await app.close();
    }
  });
}

// Opening a thesis never writes it: not a sound file whose blocks still lack ids, and not a
// damaged one, which opens with every readable text and a notice, its other chapters within
// reach; a file cut off before its end is reported as incomplete. Only a change of the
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

const doc = (...content) => ({ type: 'doc', content });
const secondChapter = { id: 'cap0000002', title: 'Secondo capitolo', content: doc(paragraph('Il secondo capitolo si legge.')) };
const damaged = (content) => [{ id: 'cap0000001', title: 'Danneggiato', content }, secondChapter];
const fileOf = (chapters) => JSON.stringify({ format: 'scriptor', version: 1, id: 'tesi000001', meta: { title: 'Tesi' }, chapters });

const CASES = [
  {
    name: 'a sound thesis whose paragraphs carry no block ids',
    text: fileOf([{ id: 'cap0000001', title: 'Introduzione', content: doc(paragraph('Senza identificativi.')) }]),
    shows: ['Senza identificativi.'],
  },
  {
    name: 'a damaged thesis',
    text: fileOf([1, 'Un capitolo rimasto solo testo.', null, { content: 'abc' }]),
    shows: ['Un capitolo rimasto solo testo.'],
    notice: 'Il file era danneggiato',
  },
  {
    name: 'a chapter with an unknown node in its second paragraph',
    text: fileOf(damaged(doc(paragraph('Il primo paragrafo resta.'), { type: 'paragraph', content: [{ type: 'formula', content: [{ type: 'text', text: 'Il testo della formula.' }] }] }))),
    shows: ['Il primo paragrafo resta.', 'Il testo della formula.'],
    notice: 'non si può modificare',
    reach: 'Il secondo capitolo si legge.',
  },
  {
    name: 'a chapter with an unknown mark',
    text: fileOf(damaged(doc(paragraph('Il primo paragrafo resta.'), { type: 'paragraph', content: [{ type: 'text', text: 'Segnato da una versione futura.', marks: [{ type: 'glow' }] }] }))),
    shows: ['Il primo paragrafo resta.', 'Segnato da una versione futura.'],
    notice: 'non si può modificare',
    reach: 'Il secondo capitolo si legge.',
  },
  {
    name: 'a chapter with inline content at its top',
    text: fileOf(damaged(doc({ type: 'text', text: 'Testo fuori dal paragrafo.' }, paragraph('Il paragrafo dopo.')))),
    shows: ['Testo fuori dal paragrafo.', 'Il paragrafo dopo.'],
    notice: 'Il file era danneggiato',
    reach: 'Il secondo capitolo si legge.',
  },
  {
    name: 'a file cut off at 80 % of its bytes',
    text: (() => {
      const whole = fileOf(damaged(doc(paragraph('Un testo abbastanza lungo da essere tagliato a metà strada.'))));
      return whole.slice(0, Math.floor(whole.length * 0.8));
    })(),
    shows: ['Il file della tesi è incompleto'],
  },
];

for (const { name, text, shows, notice, reach } of CASES) {
  test(`opening ${name} leaves its file untouched`, async () => {
    const file = path.join(folder, `${name.replace(/\W+/g, '-')}.scriptor`);
    await writeFile(file, text);
    const app = await startApp({ args: [file] });
    try {
      const pageText = () => app.run('return document.body.innerText;');
      const showsAll = async () => {
        const shown = await pageText();
        return shows.every((line) => shown.includes(line));
      };
      assert.ok(await app.waitFor(showsAll, 8000), await pageText());
      if (notice) assert.match(await pageText(), new RegExp(notice));
      if (reach) {
        await app.run(
          `const entry = [...document.querySelectorAll('.chapter-name')].find((n) => n.textContent.includes('Secondo capitolo'));
           if (!entry) throw new Error('no second chapter in the list');
           entry.click();`,
        );
        assert.ok(await app.waitFor(async () => (await pageText()).includes(reach), 4000), await pageText());
      }
      await new Promise((resolve) => setTimeout(resolve, AUTOSAVE_MARGIN_MS));
      assert.equal(await readFile(file, 'utf8'), text);
    } finally {
      await app.close();
    }
  });
}

// A dictionary downloaded from a link through the shell: the pair's twin comes with it, the
// words land in the dictionary store under the application data folder, and "Elimina" removes them.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { readdir, readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { pageUntil, startApp } from './harness.mjs';

// A stand-in for the collection of Hunspell dictionaries: one folder per language code.
function startFakeCollection() {
  const files = {
    '/it/index.dic': readFileSync('/usr/share/hunspell/it_IT.dic'),
    '/it/index.aff': readFileSync('/usr/share/hunspell/it_IT.aff'),
  };
  const asked = [];
  const server = createServer((req, res) => {
    asked.push(req.url);
    const body = files[req.url];
    res.writeHead(body ? 200 : 404, { 'Content-Type': 'text/plain' });
    res.end(body ?? 'missing');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, asked })));
}

const PAGE_HELPERS = `
  ${pageUntil(20000)}
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
`;

test('a dictionary link downloads the pair into the dictionary store, and Elimina removes it', async () => {
  const { server, asked } = await startFakeCollection();
  const app = await startApp();
  try {
    const link = `http://127.0.0.1:${server.address().port}/it/index.dic`;
    const status = await app.run(
      `${PAGE_HELPERS}
       (await until(() => document.querySelector('.start-tools button'))).click();
       (await until(() => [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent === 'Correttore e assistente'))).click();
       const input = await until(() => document.querySelector('input[aria-label="Link web del dizionario"]'));
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, args[0]);
       input.dispatchEvent(new Event('input', { bubbles: true }));
       (await until(() => { const b = button('Scarica'); return b && !b.disabled && b; })).click();
       return (await until(() => document.querySelector('.dictionaries-panel [role="status"], .dictionaries-panel [role="alert"]'))).textContent;`,
      link,
    );
    assert.match(status, /^Aggiunto: it \(\d+\.\d{3} parole\)$/);
    assert.deepEqual(asked, ['/it/index.dic', '/it/index.aff']);
    const folder = path.join(app.dirs.appData, 'dictionaries');
    const [stored] = await readdir(folder);
    const payload = JSON.parse(await readFile(path.join(folder, stored), 'utf8'));
    assert.ok(payload.aff.includes('SET UTF-8') && payload.dic.length > 1_000_000);

    await app.run(
      `${PAGE_HELPERS}
       document.querySelector('.dictionary-row button[aria-label="Elimina"]').click();
       await until(() => !document.querySelector('.dictionary-row'));`,
    );
    for (let i = 0; i < 40 && (await readdir(folder)).length > 0; i++) await new Promise((r) => setTimeout(r, 50));
    assert.deepEqual(await readdir(folder), []);
  } finally {
    await app.close();
    server.close();
  }
});

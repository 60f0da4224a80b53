// The Word export in the real window: its module worker loads from the app's own scheme under
// the window's Content-Security-Policy and hands back a package that unzips.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApp } from './harness.mjs';

let folder;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'scriptor-docx-'));
});
after(async () => {
  await rm(folder, { recursive: true, force: true });
});

test('the Word card builds the package in a worker of the app that answers with a file that unzips', async () => {
  const thesis = path.join(folder, 'parole.scriptor');
  const target = path.join(folder, 'parole.docx');
  await writeFile(thesis, JSON.stringify({
    format: 'scriptor', version: 1, id: 'tesi000003', meta: { title: 'Tesi in Word', qrCodes: 'off' },
    chapters: [{ id: 'cap0000001', title: 'Metodo', numbered: true, content: { type: 'doc', content: [
      { type: 'paragraph', content: [{ type: 'text', text: 'Il metodo in una frase.' }, { type: 'footnote', attrs: { id: 'n1', text: 'Una nota.' } }] },
    ] } }],
  }));
  const app = await startApp({ args: [thesis] });
  try {
    assert.ok(await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes('Il metodo in una frase.'), 8000));
    // The workers the page starts are noted with what they answer (the shell's bridge is frozen,
    // so the package is taken from the worker's answer rather than from the save dialog).
    await app.run(`
      window.__workers = [];
      const Native = window.Worker;
      window.Worker = class extends Native {
        constructor(url, options) {
          super(url, options);
          const seen = { url: String(url), answer: null };
          window.__workers.push(seen);
          this.addEventListener('message', ({ data }) => {
            let binary = '';
            if (data.bytes) for (const byte of data.bytes) binary += String.fromCharCode(byte);
            seen.answer = data.ok ? { ok: true, base64: btoa(binary) } : data;
          });
        }
      };`);
    await app.run("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'e', ctrlKey: true, bubbles: true }));");
    const clicked = await app.waitFor(() => app.run(`
      const card = [...document.querySelectorAll('.export-card')].find((b) => b.textContent.includes('Word (.docx)'));
      if (!card || card.disabled) return false;
      card.click();
      return true;`), 5000);
    assert.ok(clicked, 'the Word card');
    const workers = await app.waitFor(async () => {
      const seen = await app.run('return window.__workers;');
      return seen.length > 0 && seen.every((worker) => worker.answer) ? seen : false;
    }, 20000);
    assert.ok(workers, 'no answer from the export worker');
    assert.equal(workers.length, 1);
    assert.match(workers[0].url, /^scriptor:\/\/localhost\/.*docxWorker.*\.js$/);
    assert.equal(workers[0].answer.ok, true, JSON.stringify(workers[0].answer));

    await writeFile(target, Buffer.from(workers[0].answer.base64, 'base64'));
    const part = (name) => execFileSync('unzip', ['-p', target, name], { encoding: 'utf8' });
    assert.match(part('word/document.xml'), /Il metodo in una frase\./);
    assert.match(part('word/footnotes.xml'), /Una nota\./);
  } finally {
    await app.close();
  }
});

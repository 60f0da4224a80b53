// The WhatsApp hand-off in the real window: the desktop is asked to open WhatsApp's link
// (its application link, or the web link when no application takes it), the thesis as DOCX
// lands in Downloads beside a same-name file it leaves alone, and the folder is shown.
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { afterEach, test } from 'node:test';

import { recordingHandler, startApp } from './harness.mjs';

const TITLE = 'Tesi di prova';
const DOCX = 'Tesi-di-prova.docx';
const OWN_COPY = 'la copia che avevo già';

let app;
afterEach(() => app?.close());

// Downloads in the test home, with the student's own earlier copy of the export in it.
async function downloadsWithOwnCopy(dirs) {
  const downloads = path.join(dirs.home, 'Scaricati');
  await mkdir(downloads, { recursive: true });
  await writeFile(path.join(downloads, DOCX), OWN_COPY);
  await writeFile(path.join(dirs.home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Scaricati"\n');
  return downloads;
}

async function startOnThesis(schemes) {
  let opened;
  let downloads;
  app = await startApp({
    args: (dirs) => [path.join(dirs.root, 'prova.scriptor')],
    setup: async (dirs) => {
      await writeFile(path.join(dirs.root, 'prova.scriptor'), JSON.stringify({
        format: 'scriptor', version: 1, id: 'tesiwa0001', meta: { title: TITLE, qrCodes: 'off' },
        chapters: [{ id: 'capwa00001', title: 'Metodo', numbered: true, content: { type: 'doc', content: [
          { type: 'paragraph', content: [{ type: 'text', text: 'Il metodo in una frase.' }] },
        ] } }],
      }));
      opened = await recordingHandler(dirs, schemes);
      downloads = await downloadsWithOwnCopy(dirs);
    },
  });
  assert.ok(await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes('Il metodo in una frase.'), 8000));
  return { opened, downloads };
}

const clickButton = (label) => app.waitFor(() => app.run(`
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === args[0] && !b.disabled);
  button?.click();
  return !!button;`, label), 5000);

async function handOver({ text, docx }) {
  assert.ok(await clickButton('Telegram e WhatsApp'), 'the side menu entry');
  assert.ok(await clickButton('Invia'), 'the send tab');
  await app.run(`const area = document.querySelector('.messaging-send textarea');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, args[0]);
    area.dispatchEvent(new Event('input', { bubbles: true }));`, text);
  if (docx) {
    await app.run(`[...document.querySelectorAll('.messaging-attachment label')].find((l) => l.textContent.includes('.docx')).querySelector('input').click();`);
  }
  assert.ok(await clickButton('Apri in WhatsApp'), 'the WhatsApp button');
}

const lines = async (file) => (await readFile(file, 'utf8').catch(() => '')).split('\n').filter(Boolean);

test('the thesis goes to WhatsApp: the application link with the text, a new copy in Downloads, the folder shown', async () => {
  const { opened, downloads } = await startOnThesis(['x-scheme-handler/whatsapp', 'x-scheme-handler/https', 'inode/directory']);
  await handOver({ text: 'Ecco la tesi & le note\nciao', docx: true });
  const asked = await app.waitFor(async () => {
    const seen = await lines(opened);
    return seen.length >= 2 ? seen : false;
  }, 20000);
  assert.ok(asked, `the desktop was asked to open: ${await lines(opened)}`);
  // The folder is opened, as a desktop without a file-manager service does to show the file.
  assert.deepEqual(asked, ['whatsapp://send?text=Ecco%20la%20tesi%20%26%20le%20note%0Aciao', downloads]);
  assert.deepEqual((await readdir(downloads)).sort(), ['Tesi-di-prova (2).docx', DOCX]);
  assert.equal(await readFile(path.join(downloads, DOCX), 'utf8'), OWN_COPY);
  const copy = await readFile(path.join(downloads, 'Tesi-di-prova (2).docx'));
  assert.equal(copy.subarray(0, 2).toString(), 'PK');
  assert.ok(await app.waitFor(() => app.run("return document.body.innerText.includes('trascinalo nella chat');")), 'the warning to drag the file');
});

test('without a WhatsApp application the web link opens, and a text alone writes no file', async () => {
  const { opened, downloads } = await startOnThesis(['x-scheme-handler/https', 'inode/directory']);
  await handOver({ text: 'Ciao', docx: false });
  const asked = await app.waitFor(async () => {
    const seen = await lines(opened);
    return seen.length >= 1 ? seen : false;
  }, 10000);
  assert.deepEqual(asked, ['https://wa.me/?text=Ciao']);
  assert.deepEqual(await readdir(downloads), [DOCX]);
});

// The messaging dialog in the real window. WhatsApp: the desktop is asked to open WhatsApp's
// link (its application link, or the web link when no application takes it), the thesis as
// DOCX lands in Downloads beside a same-name file it leaves alone, and the folder is shown.
// Telegram, against the loopback fake of the data centres: sign-in, the inbox imported into
// the thesis, the thesis sent as DOCX, sign-out.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { afterEach, test } from 'node:test';

import { recordingHandler, repoRoot, startApp } from './harness.mjs';

const TITLE = 'Tesi di prova';
const DOCX = 'Tesi-di-prova.docx';
const OWN_COPY = 'la copia che avevo già';

let app;
let telegram;
let tableFolder;
afterEach(async () => {
  await app?.close();
  telegram?.kill();
  if (tableFolder) await rm(tableFolder, { recursive: true, force: true });
  app = telegram = tableFolder = undefined;
});

// Downloads in the test home, with the student's own earlier copy of the export in it.
async function downloadsWithOwnCopy(dirs) {
  const downloads = path.join(dirs.home, 'Scaricati');
  await mkdir(downloads, { recursive: true });
  await writeFile(path.join(downloads, DOCX), OWN_COPY);
  await writeFile(path.join(dirs.home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Scaricati"\n');
  return downloads;
}

async function startOnThesis(schemes, { env = {}, settings = {} } = {}) {
  let opened;
  let downloads;
  app = await startApp({
    env,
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
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify({ spellcheck: 'off', ...settings }));
    },
  });
  assert.ok(await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes('Il metodo in una frase.'), 8000));
  return { opened, downloads };
}

const clickButton = (label) => app.waitFor(() => app.run(`
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === args[0] && !b.disabled);
  button?.click();
  return !!button;`, label), 5000);

const typeInto = (selector, value) => app.run(`const input = document.querySelector(args[0]);
  const proto = input instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(input, args[1]);
  input.dispatchEvent(new Event('input', { bubbles: true }));`, selector, value);

const pageShows = (text, timeoutMs = 10000) => app.waitFor(() => app.run('return document.body.innerText.includes(args[0]);', text), timeoutMs);

async function handOver({ text, docx }) {
  assert.ok(await clickButton('Telegram e WhatsApp'), 'the side menu entry');
  assert.ok(await clickButton('Invia'), 'the send tab');
  await typeInto('.messaging-send textarea', text);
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
  assert.ok(await pageShows('trascinalo nella chat'), 'the warning to drag the file');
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

// The loopback data centres, and the test-only table that sends the shell to them.
async function startTelegram() {
  tableFolder = await mkdtemp(path.join(tmpdir(), 'scriptor-telegram-table-'));
  telegram = spawn('node', [path.join(repoRoot, 'tests/fakes/telegram/server.mjs'), '--dcs', '2'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const answers = createInterface({ input: telegram.stdout });
  const next = () => new Promise((resolve) => answers.once('line', (line) => resolve(JSON.parse(line))));
  const table = await next();
  const file = path.join(tableFolder, 'servers.json');
  await writeFile(file, JSON.stringify(table));
  const command = (line) => {
    const answer = next();
    telegram.stdin.write(`${JSON.stringify(line)}\n`);
    return answer;
  };
  return { env: { SCRIPTOR_TEST_TELEGRAM_SERVERS: file }, command };
}

const fixture = (name) => readFile(path.join(repoRoot, 'web', name)).then((bytes) => bytes.toString('base64'));

/** Clicks the button `label` of the inbox item whose text has `marker`. */
const clickInItem = (marker, label) => app.waitFor(() => app.run(`
  const item = [...document.querySelectorAll('.telegram-item')].find((li) => li.textContent.includes(args[0]));
  const button = item && [...item.querySelectorAll('button')].find((b) => b.textContent.trim() === args[1] && !b.disabled);
  button?.click();
  return !!button;`, marker, label), 10000);

const menuCount = (label) => app.run(`
  const item = [...document.querySelectorAll('.menu-item')].find((b) => b.querySelector('.menu-item-label')?.textContent === args[0]);
  return item?.querySelector('.menu-item-count')?.textContent ?? null;`, label);

const toast = () => app.run("return document.querySelector('.toast')?.innerText ?? '';");

/** The inbox's error line and items, for a failure's message. */
const inboxShown = () => app.run(`return [document.querySelector('.telegram-inbox .error')?.innerText ?? '',
  ...[...document.querySelectorAll('.telegram-item')].map((li) => li.textContent)].join(' | ');`);

// LibreOffice converts the file to PDF without complaint, in a profile of its own.
function libreOfficeOpens(file, folder) {
  execFileSync('soffice', ['--headless', '--norestore', `-env:UserInstallation=file://${folder}/lo-profile`, '--convert-to', 'pdf', '--outdir', folder, file], { stdio: 'ignore', timeout: 120000 });
  return stat(file.replace(/\.docx$/, '.pdf')).then((found) => found.size > 0, () => false);
}

test('Telegram: sign in, the inbox, import into the thesis, send the thesis as DOCX, sign out', async () => {
  const { env, command } = await startTelegram();
  // Real pictures and a real PDF in place of the fake's generated bytes.
  const photo = await fixture('research/fixtures/portrait-rotated.jpg');
  for (const message of [409, 415, 417, 420, 421, 422]) await command({ content: { message, base64: photo } });
  await command({ content: { message: 408, base64: await fixture('editor/import/fixtures/lettera.pdf') } });
  await startOnThesis(['x-scheme-handler/https'], {
    env,
    settings: {
      telegramApiId: '12345', telegramApiHash: '0123456789abcdef0123456789abcdef',
      // A transcription service on loopback that nobody answers: jobs are queued, nothing leaves the machine.
      transcribeEngine: 'server', sttServerUrl: 'http://127.0.0.1:9/v1',
    },
  });

  assert.ok(await clickButton('Telegram e WhatsApp'), 'the side menu entry');
  assert.ok(await clickButton('Collega Telegram'), 'not connected yet');
  await typeInto('.telegram-account input[type="tel"]', '+39 222 0000');
  assert.ok(await clickButton('Ricevi il codice'));
  assert.ok(await pageShows('Codice ricevuto su Telegram'), 'the code step');
  await typeInto('.telegram-account input[autocomplete="one-time-code"]', ' 123 45 ');
  assert.ok(await clickButton('Accedi'));
  assert.ok(await pageShows('Suggerimento: gatto'), 'the password step with its hint');
  await typeInto('.telegram-account input[type="password"]', 'sbagliata');
  assert.ok(await clickButton('Accedi'));
  assert.ok(await pageShows('Password non corretta.'), 'a wrong password is refused');
  await typeInto('.telegram-account input[type="password"]', 'segreto ');
  assert.ok(await clickButton('Accedi'));
  assert.ok(await pageShows('Collegato come Bea.', 20000), `signed in: ${await app.run("return document.querySelector('.modal').innerText;")}`);
  const session = path.join(app.dirs.appData, 'telegram', 'session.json');
  assert.equal((await stat(session)).isFile(), true);

  // The inbox: the fake's Saved Messages but the pinned-message notice, oldest first.
  assert.ok(await clickButton('Ricevuti (18)'), `the inbox tab: ${await app.run("return [...document.querySelectorAll('[role=tab]')].map((t) => t.textContent);")}`);
  assert.equal(await menuCount('Telegram e WhatsApp'), '18');
  assert.ok(await clickInItem('Messaggio vocale · 6 kB · 4 s', 'Sbobina'), `the voice message: ${await inboxShown()}`);
  assert.ok(await app.waitFor(async () => (await toast()).includes('è in coda per la sbobinatura')), 'queued for transcription');
  assert.ok(await clickButton('Importa tutti'));
  assert.ok(await app.waitFor(async () => (await toast()) === '11 messaggi importati; 6 da gestire uno per uno (PDF e altri file).', 30000), `import all: ${await toast()} / ${await inboxShown()}`);
  assert.deepEqual([await menuCount('Appunti'), await menuCount('Risorse e link'), await menuCount('Immagini'), await menuCount('Telegram e WhatsApp')], ['4', '1', '6', '6']);
  // The photos came through the asset protocol, which serves the downloads and nothing else of the folder.
  const assetStatus = (file) => app.run(`try {
      return (await fetch('scriptor-asset://localhost/' + encodeURIComponent(args[0]))).status;
    } catch { return 'refused'; }`, file);
  assert.notEqual(await assetStatus(session), 200, 'the session file stays out of the page');

  assert.ok(await clickInItem('x.pdf', 'Importa il PDF'), 'the PDF');
  assert.ok(await pageShows('Importa un PDF'), 'the PDF import dialog');
  await app.run("document.querySelector('[data-modal-close]').click();");

  // The thesis as DOCX to Saved Messages; what the fake received opens in LibreOffice.
  assert.ok(await app.run(`const entry = [...document.querySelectorAll('.menu-item')].find((b) => b.querySelector('.menu-item-label')?.textContent === 'Telegram e WhatsApp');
    entry?.click();
    return !!entry;`), 'the side menu entry again');
  assert.ok(await clickButton('Invia'), 'the send tab');
  await app.waitFor(() => app.run("return document.querySelectorAll('.messaging-send option').length > 1;"), 10000);
  await app.run(`const select = document.querySelector('.messaging-send select');
    const self = [...select.options].find((o) => o.value.startsWith('self:'));
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, self.value);
    select.dispatchEvent(new Event('change', { bubbles: true }));
    [...document.querySelectorAll('.messaging-attachment label')].find((l) => l.textContent.includes('.docx')).querySelector('input').click();`);
  assert.ok(await clickButton('Invia a mio nome'));
  assert.ok(await app.waitFor(async () => (await toast()) === 'Inviato su Telegram a Messaggi salvati (a me stesso).', 30000), `sent: ${await toast()}`);
  const { files } = await command({ received: true });
  assert.deepEqual(files.map((file) => file.name), [DOCX]);
  const received = path.join(tableFolder, DOCX);
  await writeFile(received, Buffer.from(files[0].base64, 'base64'));
  assert.ok(await libreOfficeOpens(received, tableFolder), 'LibreOffice opens the DOCX Telegram received');

  assert.ok(await clickButton('Account Telegram'));
  assert.ok(await clickButton('Scollega Telegram'));
  assert.ok(await pageShows('Numero di telefono dell’account Telegram'), 'back to the phone step');
  await assert.rejects(stat(session), { code: 'ENOENT' });
});

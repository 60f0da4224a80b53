// The thesis file on the desktop: a file named on the command line opens, is changed and
// saved in place, and reopens from the recent list after a restart; a save through a link
// reaches the linked file; a saved thesis keeps its file's mode; two theses of the same title and author keep a backup each; the
// close dialog keeps the window on "Annulla" and on "Non salvare" exits with the last change
// in the autosave.
import assert from 'node:assert/strict';
import { chmod, cp, lstat, mkdir, mkdtemp, readFile, readdir, readlink, rm, stat, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApp } from './harness.mjs';

const KEY_END = '\uE010';
const KEY_CONTROL = '\uE009';
const KEYS_RELEASE = '\uE000';

let folder;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'scriptor-thesis-'));
});
after(async () => {
  await rm(folder, { recursive: true, force: true });
});

async function thesisFile(name, title, text, { id = 'tesi000001', author = '' } = {}) {
  const file = path.join(folder, name);
  const content = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] };
  await writeFile(
    file,
    JSON.stringify({
      format: 'scriptor',
      version: 1,
      id,
      meta: { title, author },
      chapters: [{ id: 'cap0000001', title: 'Introduzione', numbered: false, content }],
    }),
  );
  return file;
}

const pageText = (app) => app.run('return document.body.innerText;');

async function waitForText(app, text, timeoutMs = 8000) {
  const found = await app.waitFor(async () => (await pageText(app)).includes(text), timeoutMs);
  assert.ok(found, `the page never showed ${JSON.stringify(text)}:\n${await pageText(app)}`);
}

/** Types into the chapter editor at the end of its text, as a user's keystrokes. */
async function typeInEditor(app, keys) {
  const { ELEMENT, ...rest } = await app.webdriver('POST', '/element', { using: 'css selector', value: '.thesis-body' });
  const id = ELEMENT ?? Object.values(rest)[0];
  await app.webdriver('POST', `/element/${id}/click`, {});
  await app.webdriver('POST', `/element/${id}/value`, { text: KEY_END + keys });
  return id;
}

/** Clicks the button whose visible text is `label` (inside the open dialog when there is one). */
function clickButton(app, label) {
  return app.run(
    `const scope = document.querySelector('[role="dialog"]') ?? document;
     const button = [...scope.querySelectorAll('button')].find((b) => b.textContent.trim() === args[0]);
     if (!button) throw new Error('no button ' + args[0]);
     button.click();`,
    label,
  );
}

// Closing after the script has answered: a window that closes at once must not cut the answer off.
const requestClose = (app) => app.run('setTimeout(() => window.close(), 0);');
const dialogTitle = (app) => app.run('return document.querySelector(\'[role="dialog"] h2\')?.textContent ?? null;');

test('a thesis from the command line is saved in place and reopens from the recent list', async () => {
  const file = await thesisFile('riga-di-comando.scriptor', 'Tesi da riga di comando', 'Testo iniziale.');
  const kept = path.join(folder, 'profile');
  const first = await startApp({ args: [file] });
  try {
    await waitForText(first, 'Testo iniziale.');
    const editor = await typeInEditor(first, ' Aggiunto a mano.');
    await first.webdriver('POST', `/element/${editor}/value`, { text: `${KEY_CONTROL}s${KEYS_RELEASE}` });
    // Saved at once, without a dialog: well before the 2 s autosave would write the file.
    const saved = await first.waitFor(async () => (await readFile(file, 'utf8')).includes('Aggiunto a mano.'), 1500);
    assert.ok(saved, 'Ctrl+S did not write the thesis file');
    // The unsaved mark goes once the shell has answered the write.
    const title = () => first.run('return document.title;');
    await first.waitFor(async () => (await title()) === 'Tesi da riga di comando — Scriptor', 2000);
    assert.equal(await title(), 'Tesi da riga di comando — Scriptor');
    const recent = JSON.parse(await first.run("return localStorage.getItem('scriptor.recent');"));
    assert.equal(recent[0].path, file);

    await requestClose(first);
    assert.equal(await first.exitStatus(), 0);
    await cp(first.dirs.home, path.join(kept, 'home'), { recursive: true });
    await cp(first.dirs.dataHome, path.join(kept, 'data'), { recursive: true });
  } finally {
    await first.close();
  }

  const second = await startApp({
    setup: async (dirs) => {
      await cp(path.join(kept, 'home'), dirs.home, { recursive: true });
      await cp(path.join(kept, 'data'), dirs.dataHome, { recursive: true });
    },
  });
  try {
    await waitForText(second, 'Aperte di recente');
    await second.run(
      `const entry = [...document.querySelectorAll('button')].find((b) => b.title === args[0]);
       if (!entry) throw new Error('no recent entry');
       entry.click();`,
      file,
    );
    await waitForText(second, 'Testo iniziale. Aggiunto a mano.');
    assert.equal(await second.run('return document.title;'), 'Tesi da riga di comando — Scriptor');
  } finally {
    await second.close();
  }
});

/** Types the keys at the end of the text and saves with Ctrl+S. */
async function editAndSave(app, keys) {
  const editor = await typeInEditor(app, keys);
  await app.webdriver('POST', `/element/${editor}/value`, { text: `${KEY_CONTROL}s${KEYS_RELEASE}` });
}

test('a save through a link writes the linked file and keeps the link', async () => {
  const real = await thesisFile('sincronizzata.scriptor', 'Tesi sincronizzata', 'Testo iniziale.');
  const desk = path.join(folder, 'scrivania');
  await mkdir(desk);
  const link = path.join(desk, 'Tesi.scriptor');
  await symlink('../sincronizzata.scriptor', link);
  const leftover = path.join(folder, '.sincronizzata.scriptor.tmp-scriptor');
  await writeFile(leftover, 'left by a killed save');
  const app = await startApp({ args: [link] });
  try {
    await waitForText(app, 'Testo iniziale.');
    await editAndSave(app, ' Salvato nel file vero.');
    const saved = await app.waitFor(async () => (await readFile(real, 'utf8')).includes('Salvato nel file vero.'), 1500);
    assert.ok(saved, 'the linked file was not written');
    assert.ok((await lstat(link)).isSymbolicLink(), 'the link was replaced by a file');
    assert.equal(await readlink(link), '../sincronizzata.scriptor');
    assert.deepEqual(await readdir(desk), ['Tesi.scriptor']);
    await assert.rejects(lstat(leftover), { code: 'ENOENT' });
  } finally {
    await app.close();
  }
});

test('a saved thesis keeps the mode of its file, also through a link', async () => {
  const cases = [
    { name: 'privata.scriptor', mode: 0o600, through: null },
    { name: 'di-gruppo.scriptor', mode: 0o640, through: 'collegata.scriptor' },
  ];
  for (const { name, mode, through } of cases) {
    const file = await thesisFile(name, `Tesi ${name}`, 'Testo iniziale.');
    await chmod(file, mode);
    const opened = through ? path.join(folder, through) : file;
    if (through) await symlink(name, opened);
    const app = await startApp({ args: [opened] });
    try {
      await waitForText(app, 'Testo iniziale.');
      await editAndSave(app, ' Salvato.');
      const saved = await app.waitFor(async () => (await readFile(file, 'utf8')).includes('Salvato.'), 1500);
      assert.ok(saved, `${name} was not saved`);
      assert.equal((await stat(file)).mode & 0o777, mode, `${name} lost its mode`);
    } finally {
      await app.close();
    }
  }
});

test('two theses of the same title and author each keep their own backup', async () => {
  const backups = path.join(folder, 'backup');
  const withBackups = async (dirs) => {
    await mkdir(dirs.appData, { recursive: true });
    await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify({ autoBackup: true, backupFolder: backups }));
  };
  const theses = [
    { id: 'primaAAAAA', file: 'prima.scriptor', text: 'Testo della prima.', folder: 'Tesi - Anna Rossi' },
    { id: 'secondaBBB', file: 'seconda.scriptor', text: 'Testo della seconda.', folder: 'Tesi - Anna Rossi (second)' },
  ];
  for (const thesis of theses) {
    const file = await thesisFile(thesis.file, 'Tesi', thesis.text, { id: thesis.id, author: 'Anna Rossi' });
    // One launch each: backups of one run are at least 20 s apart.
    const app = await startApp({ args: [file], setup: withBackups });
    try {
      await waitForText(app, thesis.text);
      await editAndSave(app, ' Salvata.');
      assert.ok(await app.waitFor(async () => (await readFile(file, 'utf8')).includes('Salvata.'), 1500), 'not saved');
      const backup = path.join(backups, thesis.folder, 'Backup', 'Tesi.scriptor');
      const written = await app.waitFor(() => readFile(backup, 'utf8').then((text) => text.includes('Salvata.'), () => false), 3000);
      assert.ok(written, `no backup at ${backup}`);
    } finally {
      await app.close();
    }
  }
  // The first backup is still the first thesis's own.
  assert.deepEqual((await readdir(backups)).sort(), theses.map((thesis) => thesis.folder));
  for (const thesis of theses) {
    const backup = JSON.parse(await readFile(path.join(backups, thesis.folder, 'Backup', 'Tesi.scriptor'), 'utf8'));
    assert.equal(backup.id, thesis.id);
  }
});

test('the close dialog stays on "Annulla" and leaves the last change in the autosave on "Non salvare"', async () => {
  const file = await thesisFile('chiusura.scriptor', 'Tesi da chiudere', 'Prima riga.');
  const app = await startApp({ args: [file] });
  try {
    await waitForText(app, 'Prima riga.');
    await typeInEditor(app, ' Modifica uno.');
    await requestClose(app);
    await app.waitFor(async () => (await dialogTitle(app)) === 'Salvare le modifiche?');
    assert.match(await pageText(app), /La tesi «Tesi da chiudere» ha modifiche non salvate\./);
    await clickButton(app, 'Annulla');
    assert.equal(await dialogTitle(app), null);
    assert.equal(await app.exitStatus(700), null, 'the application ended after "Annulla"');

    // Closed again right after the last keystroke, before the 2 s autosave could run.
    await typeInEditor(app, ' Ultima modifica.');
    await requestClose(app);
    await app.waitFor(async () => (await dialogTitle(app)) === 'Salvare le modifiche?');
    await clickButton(app, 'Non salvare');
    assert.equal(await app.exitStatus(), 0);
    const autosave = await readFile(path.join(app.dirs.appData, 'autosave.scriptor'), 'utf8');
    assert.match(autosave, /Modifica uno\. Ultima modifica\./);
    assert.doesNotMatch(await readFile(file, 'utf8'), /Ultima modifica/);
  } finally {
    await app.close();
  }
});

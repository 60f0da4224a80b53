// The definitive version for the print shop in the real window: a thesis opened from its file is
// frozen under an unlock code and saved; a typed key is refused with the warning while the banner
// shows; the file holds the freeze, so the thesis is still read-only after a restart; the code
// unfreezes it.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApp } from './harness.mjs';

const KEY_END = '\uE010';
const KEY_BACKSPACE = '\uE003';
const FROZEN_WARNING = 'La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.';
const BANNER = 'Tesi congelata per la tipografia il';
const CODE = 'Città 2026';

let folder;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'scriptor-freeze-'));
});
after(async () => {
  await rm(folder, { recursive: true, force: true });
});

const pageText = (app) => app.run('return document.body.innerText;');

async function waitForText(app, text, timeoutMs = 8000) {
  const found = await app.waitFor(async () => (await pageText(app)).includes(text), timeoutMs);
  assert.ok(found, `the page never showed ${JSON.stringify(text)}:\n${await pageText(app)}`);
}

/** Clicks the button whose visible text is `label`, inside the open dialog when there is one. */
function clickButton(app, label) {
  return app.run(
    `const scope = document.querySelector('[role="dialog"]') ?? document;
     const button = [...scope.querySelectorAll('button')].find((b) => b.textContent.trim() === args[0]);
     if (!button) throw new Error('no button ' + args[0]);
     if (button.disabled) throw new Error('button ' + args[0] + ' is disabled');
     button.click();`,
    label,
  );
}

/** Ticks the checkbox of the open dialog whose label holds `text`. */
function tick(app, text) {
  return app.run(
    `const label = [...document.querySelectorAll('[role="dialog"] label.checkbox')].find((l) => l.textContent.includes(args[0]));
     if (!label) throw new Error('no checkbox ' + args[0]);
     label.querySelector('input').click();`,
    text,
  );
}

/** Types into the nth password field of the open dialog, as keystrokes. */
async function typePassword(app, index, keys) {
  const { ELEMENT, ...rest } = await app.webdriver('POST', '/elements', { using: 'css selector', value: '[role="dialog"] input[type="password"]' })
    .then((found) => found[index]);
  const id = ELEMENT ?? Object.values(rest)[0];
  await app.webdriver('POST', `/element/${id}/value`, { text: keys });
}

async function typeInEditor(app, keys) {
  const id = await app.element('.thesis-body');
  await app.webdriver('POST', `/element/${id}/click`, {});
  await app.webdriver('POST', `/element/${id}/value`, { text: KEY_END + keys });
}

const editorEditable = (app) => app.run("return document.querySelector('.thesis-body').getAttribute('contenteditable');");
const storedFreeze = async (file) => JSON.parse(await readFile(file, 'utf8')).frozen ?? null;

test('a thesis frozen for the print shop stays read-only after a restart until its code unfreezes it', async () => {
  const file = path.join(folder, 'definitiva.scriptor');
  const content = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Testo definitivo.' }] }] };
  await writeFile(file, JSON.stringify({
    format: 'scriptor',
    version: 1,
    id: 'tesi-definitiva',
    meta: { title: 'Tesi definitiva', author: 'Rossi', university: 'Pisa', supervisor: 'Bianchi' },
    chapters: [{ id: 'cap0000001', title: 'Introduzione', numbered: false, content }],
  }));

  const first = await startApp({ args: [file] });
  try {
    await waitForText(first, 'Testo definitivo.');
    await first.run(
      `const item = [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Tipografia'));
       item.click();`,
    );
    await waitForText(first, 'Tipografia: versione definitiva');
    await tick(first, 'Ho riletto la tesi');
    await clickButton(first, 'Avanti');
    await typePassword(first, 0, CODE);
    await typePassword(first, 1, CODE);
    await tick(first, 'Confermo');
    await clickButton(first, 'Salva e congela');
    await waitForText(first, 'Ora crea il PDF per la tipografia.');
    const frozen = await first.waitFor(() => storedFreeze(file), 3000);
    assert.match(frozen?.pinHash ?? '', /^[0-9a-f]{64}$/, 'the file does not hold the freeze');
    await clickButton(first, 'Chiudi');

    await waitForText(first, BANNER);
    await typeInEditor(first, 'x');
    await waitForText(first, FROZEN_WARNING);
    assert.equal(await editorEditable(first), 'false');
    assert.ok(!(await pageText(first)).includes('Testo definitivo.x'), 'the typed key reached the frozen text');
  } finally {
    await first.close();
  }

  const second = await startApp({ args: [file] });
  try {
    await waitForText(second, BANNER);
    assert.equal(await editorEditable(second), 'false');
    await clickButton(second, 'Scongela…');
    await waitForText(second, 'Scongela la tesi');
    await typePassword(second, 0, 'sbagliato');
    await tick(second, 'Sono autorizzato');
    await clickButton(second, 'Scongela');
    await waitForText(second, 'Codice non corretto.');
    await typePassword(second, 0, KEY_BACKSPACE.repeat('sbagliato'.length) + `  ${CODE}  `);
    await clickButton(second, 'Scongela');
    await waitForText(second, 'Tesi scongelata: puoi di nuovo modificarla.');
    assert.ok(!(await pageText(second)).includes(BANNER), 'the banner stayed after unfreezing');
    assert.equal(await editorEditable(second), 'true');
  } finally {
    await second.close();
  }
});

// The side menu in the default window, where it is taller than the window and scrolls: each
// button at its edge answers a real click at its centre, in a left-to-right and in a
// right-to-left interface alike (the scroll bar stands on the other edge there).
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { afterEach, test } from 'node:test';

import { startApp } from './harness.mjs';

let app;

const chapter = (n) => ({
  id: `capitolo0${n}`, title: `Capitolo ${n}`, numbered: true,
  content: { type: 'doc', content: [{ type: 'paragraph', attrs: { id: `paragrafo${n}` }, content: [{ type: 'text', text: `Testo ${n}.` }] }] },
});

const thesisFile = (dirs) => path.join(dirs.root, 'menu.scriptor');

/**
 * The application on a two-chapter thesis, its interface in `language`: chosen on the start
 * screen, then the thesis handed over by a second launch, as from the file manager.
 */
async function startOnThesis(language) {
  app = await startApp({
    setup: (dirs) => writeFile(thesisFile(dirs), JSON.stringify({
      format: 'scriptor', version: 1, id: 'tesimenu01', meta: { title: 'Menu' }, chapters: [chapter(1), chapter(2)],
    })),
  });
  assert.ok(await app.waitFor(() => app.run("return !!document.querySelector('.start-tools select');"), 8000));
  await app.run(`const select = document.querySelector('.start-tools select');
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, args[0]);
    select.dispatchEvent(new Event('change', { bubbles: true }));`, language);
  assert.ok(await app.waitFor(() => app.run('return document.documentElement.lang === args[0];', language), 5000));
  await app.launchAgain([thesisFile(app.dirs)]);
  assert.ok(await app.waitFor(() => app.run("return !!document.querySelector('.side-menu .chapter-row');"), 8000));
}

afterEach(() => app?.close());

/** What the chapter list shows: titles in order, numbered ones marked. */
const chapters = () => app.run(`return [...document.querySelectorAll('.chapter-row')].map((row) =>
  row.querySelector('.chapter-name').textContent + (row.querySelector('[aria-pressed="true"]') ? ' #' : ''));`);

/** A real click of the window at the centre of the element, as the pointer would give it. */
async function clickAtCentre(selector) {
  await app.run('document.querySelector(args[0]).scrollIntoView({ block: "center" });', selector);
  await app.webdriver('POST', `/element/${await app.element(selector)}/click`, {});
}

const BUTTONS = [
  ['the numbering switch of the open chapter', '.chapter-row.is-current .chapter-tools button[aria-pressed]', (before, now) => now.join() !== before.join()],
  ['the "+" of the chapters', '.chapter-sidebar-header .icon-button', (before, now) => now.length === before.length + 1],
  ['"Sposta giù" of the open chapter', '.chapter-row.is-current .chapter-tools button:nth-child(2)', (before, now) => now.join() !== before.join()],
];

for (const [interfaceLanguage, language, direction] of [['Italian', 'it', 'ltr'], ['Arabic', 'ar', 'rtl']]) {
  test(`the side menu scrolls in the default window and its edge buttons answer a click at their centre (${interfaceLanguage})`, async () => {
    await startOnThesis(language);
    assert.equal(await app.run('return document.documentElement.dir;'), direction);
    const [scrolled, shown] = await app.run("const body = document.querySelector('.side-menu-body'); return [body.scrollHeight, body.clientHeight];");
    assert.ok(scrolled > shown, `the menu scrolls: ${scrolled} px in ${shown} px`);
    for (const [name, selector, changed] of BUTTONS) {
      const before = await chapters();
      await clickAtCentre(selector);
      assert.ok(await app.waitFor(async () => changed(before, await chapters()), 2000), `${name} answered`);
    }
  });
}

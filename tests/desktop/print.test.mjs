// Printing from the real window: the print dialog opens the paginated preview under the export
// name, printing (into the test file) gives the pages the preview counted at the thesis's paper
// size, that real PDF becomes a PDF/A copy the archive tools accept, "Salva PDF/A" leads to the
// two-step panel and clears the stale temporary file, and Escape gives the window its title back.
// The printed footnotes show their number alone and every heading is set in the thesis font.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import vm from 'node:vm';

import { startApp } from './harness.mjs';
import { bundleForPage } from '../../web/tests/browser/page-bundle.mjs';
import { metadataOf, preflightProblems, qpdfProblems, unembeddedFonts } from '../../web/tests/browser/pdfa-oracles.mjs';

const B5_POINTS = { width: 498.9, height: 708.66 };
const NOTE_TEXT = 'Una quarta famiglia di fonti.';

let folder;
let app;
let titleBefore;
let previewPages;
const printed = () => path.join(folder, 'printed.pdf');

const paragraphs = (chapter, n) =>
  Array.from({ length: n }, (_, i) => ({
    type: 'paragraph',
    attrs: { id: `p${chapter}x${String(i).padStart(6, '0')}` },
    content: [{ type: 'text', text: `Capitolo ${chapter}, paragrafo ${i}. ${'Una frase di prova che riempie la riga. '.repeat(12)}` }],
  }));

const clickButton = (label) => `
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(label)});
  if (!button || button.disabled) return false;
  button.click();
  return true;`;

/** Page count and the size of every page, once the print job has finished writing the file. */
async function printedPages(file, timeoutMs) {
  const until = Date.now() + timeoutMs;
  let last = -1;
  for (;;) {
    const size = await stat(file).then((s) => s.size, () => -1);
    // Read only once the file has stopped growing: the job writes it as it goes.
    if (size > 0 && size === last) {
      try {
        const info = execFileSync('pdfinfo', ['-f', '1', '-l', '9999', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
        const pages = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
        const sizes = [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => ({ width: Number(m[1]), height: Number(m[2]) }));
        return { pages, sizes };
      } catch {
        // not a whole PDF yet
      }
    }
    if (Date.now() > until) throw new Error(`no printed PDF at ${file}`);
    last = size;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'scriptor-print-'));
  const temporary = path.join(folder, 'tmp');
  await mkdir(temporary);
  const file = path.join(folder, 'stampa.scriptor');
  const chapters = [1, 2, 3].map((n) => ({ id: `cap000000${n}`, title: `Capitolo ${n}`, numbered: true, content: { type: 'doc', content: paragraphs(n, 20) } }));
  chapters[0].content.content[0].content.push({ type: 'footnote', attrs: { id: 'nota000001', text: NOTE_TEXT } });
  await writeFile(file, JSON.stringify({
    format: 'scriptor', version: 1, id: 'tesi000002', meta: { title: 'Tesi stampata', author: 'Anna Rossi', includeToc: true, font: 'times' }, layout: { paper: 'B5' }, chapters,
  }));
  app = await startApp({ args: [file], env: { SCRIPTOR_TEST_PRINT_TO_FILE: printed(), TMPDIR: temporary } });
  assert.ok(await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes('Capitolo 1, paragrafo 0'), 8000));
  titleBefore = await app.run('return document.title;');
});

after(async () => {
  await app?.close();
  await rm(folder, { recursive: true, force: true });
});

test('a 20-page thesis previews in the window under its export name', async () => {
  await app.run("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));");
  assert.ok(await app.waitFor(() => app.run(clickButton('Anteprima e stampa')), 5000), 'print dialog');
  const status = await app.waitFor(async () => {
    const text = await app.run("return document.querySelector('.print-status')?.textContent ?? '';");
    return /^\d+ pagine · /.test(text) ? text : false;
  }, 20000);
  assert.ok(status, 'the preview became ready');
  previewPages = Number(status.match(/^(\d+)/)[1]);
  assert.ok(previewPages >= 20 && previewPages <= 40, `${previewPages} pages`);
  assert.equal(await app.run('return document.title;'), 'Tesi stampata');
  assert.equal(await app.run("return document.body.classList.contains('is-printing');"), true);
});

test('printing gives the pages the preview counted, each on the B5 sheet', async () => {
  assert.ok(await app.run(clickButton('Stampa / Salva PDF')), 'print button');
  const { pages, sizes } = await printedPages(printed(), 30000);
  assert.equal(pages, previewPages);
  assert.equal(sizes.length, pages);
  for (const size of sizes) {
    assert.ok(Math.abs(size.width - B5_POINTS.width) < 1 && Math.abs(size.height - B5_POINTS.height) < 1, JSON.stringify(size));
  }
  // The foot of the last pages, printed by the web view, shows each page's own number.
  for (const n of [pages - 1, pages]) {
    const text = execFileSync('pdftotext', ['-layout', '-f', String(n), '-l', String(n), printed(), '-'], { encoding: 'utf8' });
    assert.equal(text.trim().split('\n').at(-1).trim(), String(n), `page ${n}`);
  }
});

/** The page and box of the note's number in the printed file: the word before the note's text. */
function noteNumberBox(file) {
  const pages = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' }).split('<page ').slice(1);
  const first = NOTE_TEXT.split(' ')[0];
  for (const [index, page] of pages.entries()) {
    const words = [...page.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
      .map(([, xMin, yMin, xMax, yMax, text]) => ({ xMin: Number(xMin), yMin: Number(yMin), xMax: Number(xMax), yMax: Number(yMax), text }));
    const at = words.findIndex((word, i) => i > 0 && word.text === first && words[i + 1]?.text === NOTE_TEXT.split(' ')[1]);
    if (at > 0) return { page: index + 1, box: words[at - 1] };
  }
  return null;
}

/** The darkest grey (0 black, 255 white) drawn in the `width` points before a box, at 72 dpi. */
function darkestBefore(file, page, box, width) {
  const args = ['-gray', '-r', '72', '-f', String(page), '-l', String(page), '-x', String(Math.floor(box.xMin) - width - 1),
    '-y', String(Math.floor(box.yMin)), '-W', String(width), '-H', String(Math.ceil(box.yMax - box.yMin)), file];
  const pgm = execFileSync('pdftoppm', args);
  // A binary PGM: a header of "P5", width, height and the largest value, then one byte per pixel.
  const header = /^P5\s+\d+\s+\d+\s+\d+\s/.exec(pgm.toString('latin1', 0, 32))[0];
  return Math.min(...pgm.subarray(header.length));
}

test('the printed footnote shows its number alone and the headings take the thesis font', () => {
  const text = execFileSync('pdftotext', ['-layout', printed(), '-'], { encoding: 'utf8' });
  assert.doesNotMatch(text, /•\s*1\s+Una quarta/);
  const note = noteNumberBox(printed());
  assert.ok(note, 'the note is printed after its number');
  assert.equal(note.box.text, '1');
  // WebKit draws a list bullet as a shape, not as text: look for ink before the number.
  assert.ok(darkestBefore(printed(), note.page, note.box, 16) > 200, 'nothing is drawn before the note number');
  // Every printed font is the face the system gives for the thesis font; the interface's own web
  // fonts (Lora for its headings) would print as unnamed Type 3 fonts.
  const family = execFileSync('fc-match', ['-f', '%{family[0]}', 'Times New Roman'], { encoding: 'utf8' }).replace(/\s/g, '');
  const fonts = execFileSync('pdffonts', [printed()], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean);
  assert.ok(fonts.length > 0);
  for (const font of fonts) assert.match(font, new RegExp(`^[A-Z]{6}\\+${family}`), font);
});

test('the printed PDF becomes a PDF/A copy that the archive tools accept', async () => {
  vm.runInThisContext(await bundleForPage('export/pdfa/toPdfA.ts', 'ScriptorPdfA'));
  const info = { title: 'Tesi stampata', author: 'Anna Rossi', subject: '', lang: 'it', creator: 'Scriptor 0.13.1' };
  const copy = path.join(folder, 'printed (PDF-A).pdf');
  await writeFile(copy, await globalThis.ScriptorPdfA.toPdfA(new Uint8Array(await readFile(printed())), info));
  assert.deepEqual(preflightProblems(copy), []);
  assert.deepEqual(qpdfProblems(copy), []);
  assert.deepEqual(unembeddedFonts(copy), []);
  const { xmp, info: documentInfo } = metadataOf(copy);
  assert.deepEqual(xmp, documentInfo);
  assert.equal(documentInfo.Title, info.title);
});

test('"Salva PDF/A" opens the two-step panel and removes the stale temporary file', async () => {
  const stale = path.join(app.env.TMPDIR, `scriptor-${await app.pid()}.pdf`);
  await writeFile(stale, '%PDF-1.4 left by an earlier print');
  assert.ok(await app.run(clickButton('Salva PDF/A')), 'PDF/A button');
  const panel = await app.waitFor(() => app.run("return document.querySelector('.print-overlay .modal')?.textContent ?? '';"), 5000);
  assert.match(panel, /PDF\/A in due passi/);
  assert.match(panel, /Scegli il PDF salvato…/);
  await assert.rejects(stat(stale), { code: 'ENOENT' });
});

test('Escape closes the panel first, then the preview, and the window gets its title back', async () => {
  const escape = "window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));";
  await app.run(escape);
  assert.ok(await app.waitFor(() => app.run("return !document.querySelector('.print-overlay .modal') && !!document.querySelector('.print-overlay');"), 3000));
  await app.run(escape);
  assert.ok(await app.waitFor(() => app.run("return !document.querySelector('.print-overlay');"), 3000));
  assert.equal(await app.run('return document.title;'), titleBefore);
  assert.equal(await app.run("return document.body.classList.contains('is-printing');"), false);
});

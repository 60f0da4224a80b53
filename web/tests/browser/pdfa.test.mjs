// PDF/A copies of real PDFs, checked by the tools archives use: one printed by Chromium from
// thesis-like pages, and one made with pdf-lib that holds scripts, launch actions, a form and
// an attachment. The converter runs as the page bundles it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import vm from 'node:vm';
import { launchBrowser } from './harness.mjs';
import { bundleForPage } from './page-bundle.mjs';
import { fontRows, metadataOf, preflightProblems, qpdfProblems, unembeddedFonts } from './pdfa-oracles.mjs';

const INFO = {
  title: 'La città & "il" <porto>',
  author: 'Anna Rossi',
  subject: 'Tesi di laurea magistrale · Lettere',
  lang: 'it',
  creator: 'Scriptor 0.13.1',
};

// Two pages with what the print preview puts in a thesis: headings, text in two scripts, an
// outside link, a cross-reference, a picture and a translucent box.
const THESIS_PAGES = `<!doctype html><html lang="it"><body style="font-family: serif">
  <h1 id="c1">Capitolo 1</h1>
  <p>La città è un <a href="https://example.org/fonte?a=1&b=(2)">testo</a> con un rimando
  alla <a href="#c2">pagina seguente</a>; Ελληνικά, русский, العربية.</p>
  <svg width="120" height="60"><rect width="120" height="60" fill="#3a6"/></svg>
  <div style="opacity: .5; background: #c33; padding: 1em">Nota in trasparenza</div>
  <h1 id="c2" style="break-before: page">Capitolo 2</h1><p>Fine.</p>
</body></html>`;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'scriptor-pdfa-'));
const inputs = {};
let convert;

before(async () => {
  vm.runInThisContext(await bundleForPage('export/pdfa/toPdfA.ts', 'ScriptorPdfA'));
  vm.runInThisContext(await bundleForPage('export/pdfa/testing/activeContentPdf.ts', 'ScriptorPdfFixture'));
  convert = async (bytes, file) => {
    const target = path.join(work, file);
    fs.writeFileSync(target, await globalThis.ScriptorPdfA.toPdfA(new Uint8Array(bytes), INFO));
    return target;
  };
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setContent(THESIS_PAGES);
    inputs.chromium = await page.pdf({ format: 'A4' });
  } finally {
    await browser.close();
  }
  inputs.activeContent = await globalThis.ScriptorPdfFixture.activeContentPdf();
});

after(() => fs.rmSync(work, { recursive: true, force: true }));

for (const source of ['chromium', 'activeContent']) {
  test(`a PDF/A copy of the ${source} PDF passes the archive tools`, async () => {
    const file = await convert(inputs[source], `${source}.pdf`);
    assert.deepEqual(preflightProblems(file), []);
    assert.deepEqual(qpdfProblems(file), []);
    assert.deepEqual(unembeddedFonts(file), []);
    const { xmp, info } = metadataOf(file);
    assert.deepEqual(xmp, info);
    assert.equal(info.Title, INFO.title);
  });
}

test('the chromium PDF has fonts to check, and as printed it is no PDF/A', () => {
  const file = path.join(work, 'chromium-as-printed.pdf');
  fs.writeFileSync(file, inputs.chromium);
  assert.ok(fontRows(file).length >= 2);
  assert.notDeepEqual(preflightProblems(file), []);
});

test('converting the same PDF twice gives two document ids', async () => {
  const [first, second] = [
    metadataOf(await convert(inputs.chromium, 'first.pdf')),
    metadataOf(await convert(inputs.chromium, 'second.pdf')),
  ];
  assert.match(first.documentId, /^uuid:[0-9a-f-]{36}$/);
  assert.notEqual(first.documentId, second.documentId);
});

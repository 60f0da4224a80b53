// PDF/A copies of real PDFs, checked by the tools archives use: one printed by Chromium from
// thesis-like pages, one made with pdf-lib that holds scripts, launch actions, a form and an
// attachment, and variations of the printed one that a copy must not carry or cannot be made
// from. The converter runs as the page bundles it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import vm from 'node:vm';
import { launchBrowser } from './harness.mjs';
import { bundleForPage } from './page-bundle.mjs';
import { extractedText, fontRows, metadataOf, preflightProblems, qpdfProblems, unembeddedFonts } from './pdfa-oracles.mjs';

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
  vm.runInThisContext(await bundleForPage('export/pdfa/testing/hostilePdfs.ts', 'ScriptorHostilePdfs'));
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
  inputs.hostile = await globalThis.ScriptorHostilePdfs.hostilePdfs(new Uint8Array(inputs.chromium));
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

// A case either is refused with its reason, or gives a copy that passes the archive tools, keeps
// the printed text and carries nothing of what was planted in it.
const HOSTILE_CASES = [
  { name: 'outlineScript', kept: '/Outlines' },
  { name: 'attachment' },
  { name: 'lzw', kept: '/Subtype /Image' },
  { name: 'cmyk', refused: 'CMYK_COLOUR' },
  { name: 'untypedFont', refused: 'UNEMBEDDED_FONT' },
  { name: 'cut', refused: 'DAMAGED_PDF' },
];

for (const { name, kept, refused } of HOSTILE_CASES) {
  test(`a printed PDF with ${name} is ${refused ? 'refused' : 'converted and checks out'}`, async () => {
    const input = inputs.hostile[name];
    if (refused) {
      await assert.rejects(convert(input, `${name}.pdf`), { message: globalThis.ScriptorPdfA[refused] });
      assert.equal(fs.existsSync(path.join(work, `${name}.pdf`)), false);
      return;
    }
    const file = await convert(input, `${name}.pdf`);
    assert.deepEqual(preflightProblems(file), []);
    assert.deepEqual(qpdfProblems(file), []);
    assert.ok(fontRows(file).length >= 2);
    assert.deepEqual(unembeddedFonts(file), []);
    assert.match(extractedText(file), /Capitolo 1[\s\S]*La città[\s\S]*Capitolo 2/);
    const written = fs.readFileSync(file, 'latin1');
    for (const planted of [...Object.values(globalThis.ScriptorHostilePdfs.HOSTILE_MARKS), '/JavaScript', '/FileAttachment', '/LZWDecode']) {
      assert.equal(written.includes(planted), false, planted);
    }
    if (kept) assert.ok(written.includes(kept), kept);
  });
}

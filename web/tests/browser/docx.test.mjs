// The Word export in a real engine: packed in its module worker, loaded from our own origin under
// the window's Content-Security-Policy, it gives the same file as packing on the page, page
// numbers included.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';
import JSZip from 'jszip';
import { bundleModules, newPage, setUpForTests, startServer } from './harness.mjs';

const env = setUpForTests();
const modules = {};

before(async () => {
  modules.dir = await bundleModules(['tests/browser/docx-entry.ts']);
  modules.server = await startServer(modules.dir);
});
after(async () => {
  await modules.server?.close();
  if (modules.dir) fs.rmSync(modules.dir, { recursive: true, force: true });
});

/** Every XML part of a package, with the creation and change dates that differ between runs blanked. */
async function xmlParts(base64) {
  const zip = await JSZip.loadAsync(Buffer.from(base64, 'base64'));
  const parts = {};
  for (const name of Object.keys(zip.files).filter((n) => /\.(xml|rels)$/.test(n)).sort()) {
    parts[name] = (await zip.file(name).async('string')).replace(/(<dcterms:(?:created|modified)[^>]*>)[^<]*/g, '$1DATE');
  }
  return parts;
}

test('the export packed in its worker equals the packing on the page, contents numbers and page counts included', async () => {
  const { context, page, errors } = await newPage(env.browser, modules.server.url);
  try {
    const packed = await page.evaluate(async () => {
      const { exportDocx, packOnThePage, thesis } = await import('/docx-entry.js');
      const workers = [];
      const OwnWorker = window.Worker;
      // Counts the workers started, so that a silent fall-back to the page cannot pass unseen.
      window.Worker = class extends OwnWorker {
        constructor(...args) {
          super(...args);
          workers.push(String(args[0]));
        }
      };
      const base64 = (bytes) => {
        let binary = '';
        for (const byte of bytes) binary += String.fromCharCode(byte);
        return btoa(binary);
      };
      const project = thesis('times');
      const worker = await exportDocx(project);
      window.Worker = OwnWorker;
      return { workers, worker: base64(worker), page: base64(await packOnThePage(project)) };
    });
    assert.equal(packed.workers.length, 1, 'one worker packs the file with its page numbers');
    const [worker, onPage] = await Promise.all([xmlParts(packed.worker), xmlParts(packed.page)]);
    assert.deepEqual(Object.keys(worker), Object.keys(onPage));
    for (const name of Object.keys(onPage)) assert.equal(worker[name], onPage[name], name);
    // The numbers are there: the contents' page references and the footers' page count have results.
    assert.match(worker['word/document.xml'], /PAGEREF _Toc\d+ \\h<\/w:instrText><\/w:r><w:r><w:fldChar w:fldCharType="separate"><\/w:fldChar><w:t xml:space="preserve">\d+</);
    assert.ok(Object.entries(worker).some(([name, xml]) => name.startsWith('word/footer') && /NUMPAGES<\/w:instrText>.*?<w:t xml:space="preserve">\d+/.test(xml)));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

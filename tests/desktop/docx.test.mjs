// The Word export's worker in the real window: loaded from the embedded front end under the page's
// Content-Security-Policy, it packs a generated thesis whose contents carry their page numbers.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { repoRoot, startApp } from './harness.mjs';
import { bundleForPage } from '../../web/tests/browser/page-bundle.mjs';

test('the export worker loads in the window and packs contents with page numbers', async () => {
  const worker = (await readdir(path.join(repoRoot, 'web', 'dist', 'assets'))).find((name) => /^docxWorker-.*\.js$/.test(name));
  assert.ok(worker, 'the front end holds the export worker');
  const theses = await bundleForPage('tests/docx-layout/documents.ts', 'ScriptorTheses');
  const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-docx-'));
  const app = await startApp();
  try {
    // The page's policy forbids eval: the bundle comes in as the body of the driver's own script.
    // The request is the one the export posts, to the worker file the export starts.
    const answer = await app.run(`${theses}
      const { LAYOUT_DOCUMENTS, layoutThesis } = ScriptorTheses;
      const project = layoutThesis(LAYOUT_DOCUMENTS.find((d) => d.name === 'arial'));
      return await new Promise((resolve) => {
        const worker = new Worker(new URL('assets/' + args[0], location.href), { type: 'module' });
        worker.onmessage = (event) => {
          worker.terminate();
          if (!event.data.ok) return resolve({ error: event.data.message });
          let binary = '';
          for (const byte of event.data.bytes) binary += String.fromCharCode(byte);
          resolve({ base64: btoa(binary) });
        };
        worker.onerror = (event) => resolve({ error: 'the worker failed: ' + (event.message || 'no message') });
        worker.postMessage({ project, prepared: { images: new Map(), qr: new Map() }, uiLanguage: 'it', pageNumbers: true });
      });`, worker);
    assert.equal(answer.error, undefined);
    const file = path.join(folder, 'tesi.docx');
    await writeFile(file, Buffer.from(answer.base64, 'base64'));
    const document = execFileSync('unzip', ['-p', file, 'word/document.xml'], { encoding: 'utf8', maxBuffer: 1 << 26 });
    const pages = [...document.matchAll(/PAGEREF _Toc\d+ \\h<\/w:instrText><\/w:r><w:r><w:fldChar w:fldCharType="separate"><\/w:fldChar><w:t xml:space="preserve">(\d+)</g)]
      .map((m) => Number(m[1]));
    assert.ok(pages.length > 5, `${pages.length} numbered entries`);
    assert.ok(pages.every((page, i) => page >= 3 && (i === 0 || page >= pages[i - 1])), `contents pages ${pages}`);
  } finally {
    await app.close();
    await rm(folder, { recursive: true, force: true });
  }
});

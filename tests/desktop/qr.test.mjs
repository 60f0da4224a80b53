// QR codes drawn as PNG in the application's own web view read back with an independent decoder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';

import { startApp } from './harness.mjs';
import { bundleForPage, QR_PNG_IN_PAGE } from '../../web/tests/browser/page-bundle.mjs';

const decode = (png) =>
  execFileSync('zbarimg', ['--quiet', '--raw', 'png:-'], { input: png, encoding: 'utf8', stdio: ['pipe', 'pipe', 'ignore'] }).replace(/\n$/, '');

test('qrPng draws codes in the web view that read back', async () => {
  const script = await bundleForPage('export/html/qrPng.ts', 'ScriptorQr');
  const app = await startApp();
  try {
    // The page's policy forbids eval: the bundle comes in as the body of the driver's own script.
    assert.equal(await app.run(`${script}\nwindow.ScriptorQr = ScriptorQr;\nreturn typeof window.ScriptorQr.qrPng;`), 'function');
    for (const text of ['https://example.org/', 'https://example.org/cerca?q=città è già']) {
      const png = Buffer.from(await app.run(QR_PNG_IN_PAGE, text), 'base64');
      assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
      assert.equal(decode(png), text);
    }
  } finally {
    await app.close();
  }
});

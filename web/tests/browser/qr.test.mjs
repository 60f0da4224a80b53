// QR codes drawn as PNG on Chromium's canvas read back with an independent decoder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { launchBrowser } from './harness.mjs';
import { bundleForPage, QR_PNG_IN_PAGE } from './page-bundle.mjs';

const decode = (png) => execFileSync('zbarimg', ['--quiet', '--raw', 'png:-'], { input: png, encoding: 'utf8', stdio: ['pipe', 'pipe', 'ignore'] }).replace(/\n$/, '');

test('qrPng draws codes that read back', async () => {
  const script = await bundleForPage('export/html/qrPng.ts', 'ScriptorQr');
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><title>QR</title>');
    await page.addScriptTag({ content: script });
    for (const text of ['https://example.org/', 'https://example.org/cerca?q=città è già']) {
      const base64 = await page.evaluate(new Function('args', `return (async () => {${QR_PNG_IN_PAGE}})();`), [text]);
      const png = Buffer.from(base64, 'base64');
      assert.deepEqual([...png.subarray(1, 4)].map((c) => String.fromCharCode(c)).join(''), 'PNG');
      assert.equal(decode(png), text);
    }
  } finally {
    await browser.close();
  }
});

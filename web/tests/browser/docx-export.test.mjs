// The Word export from the export dialog in a real engine: pictures are decoded and (for SVG)
// redrawn by the page, the package is built in the export worker and downloaded.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import JSZip from 'jszip';
import { newPage, setUpForTests } from './harness.mjs';

const env = setUpForTests();

const SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect width="120" height="80" fill="#2a6"/></svg>';

function thesisWith(pngDataUrl) {
  const figure = (id, src, caption) => ({ type: 'figure', attrs: { id, src, caption, width: 60 } });
  return {
    format: 'scriptor',
    title: 'Tesi con figure',
    meta: { qrCodes: 'off' },
    chapters: [{
      id: 'c1',
      title: 'Figure',
      content: {
        type: 'doc',
        content: [
          { type: 'paragraph', content: [{ type: 'text', text: 'Tre figure seguono.' }] },
          figure('f-png', pngDataUrl, 'Un quadrato PNG'),
          figure('f-svg', `data:image/svg+xml;base64,${Buffer.from(SVG).toString('base64')}`, 'Un rettangolo SVG'),
          figure('f-rotta', 'data:image/png;base64,cm90dGE=', 'Una figura rotta'),
        ],
      },
    }],
  };
}

test('the Word card downloads a package with the pictures that load and every caption', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    const png = await page.evaluate(() => {
      const canvas = document.createElement('canvas');
      canvas.width = 40;
      canvas.height = 30;
      const g = canvas.getContext('2d');
      g.fillStyle = '#c33';
      g.fillRect(0, 0, 40, 30);
      return canvas.toDataURL('image/png');
    });
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Apri una tesi' }).click();
    await (await chooser).setFiles({ name: 'figure.scriptor', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(thesisWith(png))) });
    await page.locator('.chapter-list .chapter-name').first().waitFor();

    await page.keyboard.press('Control+e');
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: /Word \(\.docx\)/ }).click();
    const file = await download;
    assert.match(file.suggestedFilename(), /\.docx$/);

    const zip = await JSZip.loadAsync(fs.readFileSync(await file.path()));
    const media = Object.values(zip.files).filter((entry) => !entry.dir && entry.name.startsWith('word/media/')).map((entry) => entry.name);
    assert.equal(media.length, 2, media.join(', '));
    // Word takes no SVG: both pictures are PNG, the drawn one at the SVG's own size.
    const sizes = [];
    for (const name of media) {
      const bytes = await zip.file(name).async('uint8array');
      assert.equal(Buffer.from(bytes.subarray(1, 4)).toString('latin1'), 'PNG', name);
      const view = new DataView(bytes.buffer, bytes.byteOffset);
      sizes.push(`${view.getUint32(16)}×${view.getUint32(20)}`);
    }
    assert.deepEqual(sizes.sort(), ['120×80', '40×30']);
    const body = await zip.file('word/document.xml').async('string');
    for (const caption of ['Un quadrato PNG', 'Un rettangolo SVG', 'Una figura rotta']) assert.match(body, new RegExp(caption));
    assert.equal(body.match(/<w:drawing>/g)?.length, 2);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

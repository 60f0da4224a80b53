// Pictures entering the thesis in a real engine: downscaled and re-encoded by the page's own
// canvas (checked independently with ImageMagick's identify), and the image manager from adding a
// file to a figure in the text.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { AUTOSAVE_WAIT_MS, bundleModules, newPage, setUpForTests, startServer, webDir } from './harness.mjs';

const fixtures = path.join(webDir, 'research', 'fixtures');
const env = setUpForTests();
const modules = {};

before(async () => {
  modules.dir = await bundleModules(['research/images.ts', 'research/imageEditing.ts']);
  modules.server = await startServer(modules.dir);
});
after(async () => {
  await modules.server?.close();
  if (modules.dir) fs.rmSync(modules.dir, { recursive: true, force: true });
});

/** What ImageMagick reads in a data URL: format, width, height. */
function identify(dataUrl, format = '%m %w %h') {
  const bytes = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  return execFileSync('identify', ['-format', format, '-'], { input: bytes, encoding: 'utf8' });
}

// Each case draws its picture on a canvas in the page and stores it through fitImage.
const FIT_CASES = [
  { name: '3000 × 1500 PNG', draw: { w: 3000, h: 1500, type: 'image/png' }, expect: 'PNG 2400 1200' },
  { name: 'WebP', draw: { w: 3000, h: 1500, type: 'image/webp' }, expect: 'JPEG 2400 1200' },
  { name: 'transparent WebP', draw: { w: 3000, h: 1500, type: 'image/webp', transparent: true }, expect: 'JPEG 2400 1200', white: true },
  { name: '2400 × 2400 JPEG', draw: { w: 2400, h: 2400, type: 'image/jpeg' }, expect: 'JPEG 2400 2400', same: true },
  { name: 'SVG', svg: '<svg xmlns="http://www.w3.org/2000/svg" width="5000" height="4000"><rect width="5000" height="4000" fill="red"/></svg>', same: true, size: [5000, 4000] },
];

test('large pictures are downscaled and re-encoded; small ones and SVG stay as they are', async () => {
  const { context, page, errors } = await newPage(env.browser, modules.server.url);
  try {
    for (const c of FIT_CASES) {
      const result = await page.evaluate(async ({ draw, svg }) => {
        const { fitImage } = await import('/images.js');
        let src;
        let mime;
        if (svg) {
          mime = 'image/svg+xml';
          src = `data:${mime};base64,${btoa(svg)}`;
        } else {
          const canvas = document.createElement('canvas');
          canvas.width = draw.w;
          canvas.height = draw.h;
          const g = canvas.getContext('2d');
          g.fillStyle = '#3366cc';
          // A transparent picture is clear everywhere but a band on its right.
          g.fillRect(draw.transparent ? draw.w - 200 : 0, 0, draw.transparent ? 200 : draw.w, draw.h);
          mime = draw.type;
          src = canvas.toDataURL(mime, 0.9);
        }
        const fitted = await fitImage(Uint8Array.from(atob(src.slice(src.indexOf(',') + 1)), (c) => c.charCodeAt(0)), mime);
        return { ...fitted, same: fitted.src === src };
      }, c);
      if (c.expect) assert.equal(identify(result.src), c.expect, c.name);
      if (c.size) assert.deepEqual([result.width, result.height], c.size, c.name);
      if (c.same) assert.equal(result.same, true, `${c.name} is kept byte for byte`);
      if (c.white) {
        const [r, g, b] = identify(result.src, '%[fx:int(255*p{10,10}.r)] %[fx:int(255*p{10,10}.g)] %[fx:int(255*p{10,10}.b)]').split(' ').map(Number);
        assert.ok(Math.min(r, g, b) >= 250, `${c.name}: white where it was transparent, got ${r} ${g} ${b}`);
      }
    }
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('files that are not pictures are refused as unreadable', async () => {
  const { context, page } = await newPage(env.browser, modules.server.url);
  try {
    const jpeg = fs.readFileSync(path.join(fixtures, 'author-exif.jpg'));
    const outcomes = await page.evaluate(async (files) => {
      const { prepareImage } = await import('/images.js');
      const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      return Promise.all(files.map((b64) => prepareImage(bytes(b64), 'image/jpeg').then(() => 'added', (e) => e.message)));
    }, [Buffer.from('%PDF-1.4\n%âãÏÓ\n1 0 obj <<>> endobj\n').toString('base64'), jpeg.subarray(0, jpeg.length - 120).toString('base64'), jpeg.toString('base64')]);
    assert.deepEqual(outcomes, ['Immagine non leggibile', 'Immagine non leggibile', 'added']);
  } finally {
    await context.close();
  }
});

test('turning swaps width and height, and mirroring twice gives the picture back', async () => {
  const { context, page } = await newPage(env.browser, modules.server.url);
  try {
    const outcome = await page.evaluate(async () => {
      const { renderTransformed } = await import('/imageEditing.js');
      const source = document.createElement('canvas');
      source.width = 30;
      source.height = 20;
      const g = source.getContext('2d');
      g.fillStyle = '#f00';
      g.fillRect(0, 0, 30, 20);
      g.fillStyle = '#00f';
      g.fillRect(0, 0, 10, 5);
      const size = { width: 30, height: 20 };
      const pixels = (canvas) => Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
      const turned = renderTransformed(source, size, { rotation: 90, flipH: false, flipV: false });
      const once = renderTransformed(source, size, { rotation: 0, flipH: true, flipV: true });
      const twice = renderTransformed(once, size, { rotation: 0, flipH: true, flipV: true });
      const preview = renderTransformed(source, size, { rotation: 270, flipH: false, flipV: false }, 15);
      return {
        turned: [turned.width, turned.height],
        preview: [preview.width, preview.height],
        mirroredOnceDiffers: pixels(once).join() !== pixels(source).join(),
        mirroredTwiceSame: pixels(twice).join() === pixels(source).join(),
      };
    });
    assert.deepEqual(outcome, { turned: [20, 30], preview: [10, 15], mirroredOnceDiffers: true, mirroredTwiceSame: true });
  } finally {
    await context.close();
  }
});

async function startThesis(page) {
  await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Tesi con immagini');
  await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
  await page.locator('.thesis-body').waitFor();
}

async function autosavedProject(page) {
  await page.waitForTimeout(AUTOSAVE_WAIT_MS);
  return JSON.parse(await page.evaluate(() => localStorage.getItem('scriptor.autosave')));
}

test('the image manager: add a file, credit it, drag it into the text, delete it', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await startThesis(page);
    await page.getByRole('button', { name: /^Immagini/ }).click();
    await page.getByText('Nessuna immagine.', { exact: false }).waitFor();

    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Da file' }).click();
    await (await chooser).setFiles(path.join(fixtures, 'author-exif.jpg'));
    // Named after the file, its author read from the file, selected.
    const name = page.getByLabel('Nome', { exact: true });
    await name.waitFor();
    assert.equal(await name.inputValue(), 'author-exif');
    assert.equal(await page.getByText('64 × 48 px · non ancora usata').count(), 1);
    assert.equal(await page.getByText('Licenza da verificare').count(), 1);
    assert.equal(await page.getByRole('button', { name: 'Da verificare (1)' }).count(), 1);

    await page.getByLabel('Licenza', { exact: true }).selectOption('by');
    const author = page.getByLabel('Autore (per l’attribuzione)');
    assert.equal(await author.inputValue(), 'Anna Rossi');
    await page.getByLabel('Fonte (URL)').fill('https://www.flickr.com/photos/anna/1');
    assert.equal(await page.getByText('Licenza dichiarata da te').count(), 1);

    // Dragged into the text, it becomes a figure whose caption credits it.
    await page.locator('.image-thumb').dragTo(page.locator('.thesis-body p').first());
    await page.locator('.thesis-body .figure-view').waitFor();
    assert.equal(await page.locator('.thesis-body .figure-credit').textContent(), ' (Anna Rossi, CC BY, via flickr.com)');
    await page.getByText('64 × 48 px · usata 1×').waitFor();

    const project = await autosavedProject(page);
    assert.deepEqual(project.images.map((i) => [i.name, i.license, i.author, i.licenseVerified, i.licenseUrl]), [
      ['author-exif', 'by', 'Anna Rossi', false, 'https://creativecommons.org/licenses/by/4.0/deed.it'],
    ]);

    // Deleting an image in use asks with the words for used images.
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.message());
      void dialog.dismiss();
    });
    await page.getByRole('button', { name: 'Elimina', exact: true }).click();
    await page.waitForTimeout(100);
    assert.deepEqual(asked, ['L’immagine è usata 1 volte nel testo: le figure resteranno vuote. Eliminarla?']);
    assert.equal(await page.locator('.image-thumb').count(), 1);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

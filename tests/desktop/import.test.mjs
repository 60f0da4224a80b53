// Importing in the real window's engine: a Word bomb is refused whatever its directory says
// while the page grows by little, and a real document still imports; pictures of an HTML page and a Markdown file are
// downloaded through the shell and adopted into the image manager with their captions, and
// such a figure shows its caption under the picture. (The caption is the value of its field,
// which the page's innerText leaves out: read the field.)
import assert from 'node:assert/strict';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { repoRoot, startApp } from './harness.mjs';
import { bundleForPage } from '../../web/tests/browser/page-bundle.mjs';

const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');

/** The peak resident memory (bytes) of the window's page process. */
async function pagePeakMemory(appPid) {
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const status = await readFile(`/proc/${entry}/status`, 'utf8').catch(() => '');
    if (!/^Name:\s*WebKitWebProces/m.test(status) || !new RegExp(`^PPid:\\s*${appPid}$`, 'm').test(status)) continue;
    return Number(/^VmHWM:\s*(\d+) kB/m.exec(status)[1]) * 1024;
  }
  throw new Error('no page process found');
}

test('a Word bomb is refused in the window whatever its directory says, and a real document imports', async () => {
  const vite = await import(path.join(repoRoot, 'web/node_modules/vite/dist/node/index.js'));
  const { zipBomb } = (await vite.runnerImport(path.join(repoRoot, 'web/editor/import/test-support.ts'))).module;
  const shapes = ['honest', 'understated', 'no entries counted', 'zip64', 'zip64 markers alone'];
  const bombs = shapes.map((shape) => zipBomb(shape, 1260));
  const realDocument = await readFile(path.join(repoRoot, 'web/editor/import/fixtures/tesi.docx'));
  const bundle = await bundleForPage('tests/browser/import-entry.ts', 'ScriptorImport');
  const app = await startApp();
  try {
    await app.run(`${bundle} window.ScriptorImport = ScriptorImport;`);
    const importing = (name, bytes) =>
      app.run(
        `const binary = atob(args[1]);
         const bytes = new Uint8Array(binary.length);
         for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
         return await ScriptorImport.importDocument(args[0], bytes).then((r) => r.chapters.length, (error) => error.message);`,
        name,
        Buffer.from(bytes).toString('base64'),
      );
    // First the real document, which also brings the converter's code into the page.
    assert.equal(await importing('tesi.docx', realDocument), 6);
    const pid = await app.pid();
    const before = await pagePeakMemory(pid);
    for (const [i, bomb] of bombs.entries()) {
      assert.equal(await importing('bomba.docx', bomb), 'Il file è troppo grande una volta decompresso: non può essere importato.', shapes[i]);
    }
    const grown = (await pagePeakMemory(pid)) - before;
    assert.ok(grown < 100 * 2 ** 20, `the page grew by ${Math.round(grown / 2 ** 20)} MB`);
  } finally {
    await app.close();
  }
});

test('figcaptions and Markdown picture texts stay the captions of adopted pictures', async () => {
  const server = createServer((req, res) => res.setHeader('Content-Type', 'image/png').end(PIXEL));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const picture = `http://127.0.0.1:${server.address().port}/foto.png`;
  const bundle = await bundleForPage('tests/browser/import-entry.ts', 'ScriptorImport');
  const app = await startApp();
  try {
    const result = await app.run(
      `${bundle}
       const { importDocument, useAppStore, createProject } = ScriptorImport;
       useAppStore.getState().load(createProject(), null);
       const files = [
         ['pagina.html', '<figure><img src="' + args[0] + '?a"><figcaption>Il podere nel 1910</figcaption></figure>'],
         ['appunti.md', '![Il canale in piena](' + args[0] + '?b)'],
       ];
       const figures = [];
       for (const [name, text] of files) {
         const { chapters } = await importDocument(name, new TextEncoder().encode(text));
         for (const block of chapters[0].content.content) if (block.type === 'figure') figures.push(block.attrs);
       }
       const images = useAppStore.getState().project.images;
       return figures.map((f) => [f.caption, images.some((image) => image.id === f.imageId)]);`,
      picture,
    );
    assert.deepEqual(result, [
      ['Il podere nel 1910', true],
      ['Il canale in piena', true],
    ]);
  } finally {
    await app.close();
    server.close();
  }
});

test('an adopted figure shows its caption in its field', async () => {
  const setup = async (dirs) => {
    const figure = { type: 'figure', attrs: { id: 'fig0000001', imageId: 'img0000001', src: null, caption: 'Il podere nel 1910', width: 80 } };
    await writeFile(
      path.join(dirs.root, 'figura.scriptor'),
      JSON.stringify({
        format: 'scriptor',
        version: 1,
        id: 'tesi000003',
        meta: { title: 'Tesi con figura' },
        chapters: [{ id: 'cap0000001', title: 'Uno', numbered: true, content: { type: 'doc', content: [figure] } }],
        images: [{ id: 'img0000001', name: 'Il podere nel 1910', src: `data:image/png;base64,${PIXEL.toString('base64')}`, width: 1, height: 1, license: 'unknown' }],
      }),
    );
  };
  const app = await startApp({ setup, args: (dirs) => [path.join(dirs.root, 'figura.scriptor')] });
  try {
    const caption = () => app.run("return document.querySelector('.figure-caption-input')?.value ?? null;");
    assert.ok(await app.waitFor(async () => (await caption()) !== null, 8000), 'the figure is not shown');
    assert.equal(await caption(), 'Il podere nel 1910');
  } finally {
    await app.close();
  }
});

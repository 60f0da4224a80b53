// Pictures pasted into the real window: the WebKit engine turns a sideways-stored photo upright
// and downscales it, and re-encodes a large WebP as JPEG; each becomes a figure in the chapter.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { repoRoot, startApp } from './harness.mjs';

const fixtures = path.join(repoRoot, 'web', 'research', 'fixtures');
const AUTOSAVE_WAIT_MS = 15000;

let folder;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), 'scriptor-images-'));
});
after(async () => {
  await rm(folder, { recursive: true, force: true });
});

function identify(dataUrl) {
  return execFileSync('identify', ['-format', '%m %w %h', '-'], { input: Buffer.from(dataUrl.split(',')[1], 'base64'), encoding: 'utf8' });
}

const figuresOf = (node, found = []) => {
  if (node.type === 'figure') found.push(node);
  for (const child of node.content ?? []) figuresOf(child, found);
  return found;
};

test('a pasted portrait photo is stored upright and downscaled, a large WebP as JPEG', async () => {
  const file = path.join(folder, 'immagini.scriptor');
  const content = { type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'par0000001' }, content: [{ type: 'text', text: 'Foto.' }] }] };
  await writeFile(
    file,
    JSON.stringify({ format: 'scriptor', version: 1, id: 'tesi000002', meta: { title: 'Tesi con foto' }, chapters: [{ id: 'cap0000001', title: 'Uno', numbered: true, content }] }),
  );
  const pictures = await Promise.all(
    [['portrait-rotated.jpg', 'image/jpeg'], ['large.webp', 'image/webp']].map(async ([name, type]) => ({
      name,
      type,
      base64: (await readFile(path.join(fixtures, name))).toString('base64'),
    })),
  );
  const app = await startApp({ args: [file] });
  try {
    assert.ok(await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes('Foto.'), 8000), 'the thesis did not open');
    await app.run(
      `const files = args[0].map((p) => new File([Uint8Array.from(atob(p.base64), (c) => c.charCodeAt(0))], p.name, { type: p.type }));
       const body = document.querySelector('.thesis-body .ProseMirror') ?? document.querySelector('.thesis-body');
       body.focus();
       const paste = new Event('paste', { bubbles: true, cancelable: true });
       Object.defineProperty(paste, 'clipboardData', { value: { files, types: ['Files'], getData: () => '' } });
       body.dispatchEvent(paste);`,
      pictures,
    );
    let project = null;
    const stored = await app.waitFor(async () => {
      const autosave = await readFile(path.join(app.dirs.appData, 'autosave.scriptor'), 'utf8').catch(() => '');
      if (!autosave.includes('"images"')) return false;
      project = JSON.parse(autosave);
      return project.images?.length === 2 && figuresOf(project.chapters[0].content).length === 2;
    }, AUTOSAVE_WAIT_MS);
    assert.ok(stored, 'the autosave never held two images and their figures');
    const byName = Object.fromEntries(project.images.map((image) => [image.name, image]));
    assert.deepEqual([byName['portrait-rotated'].width, byName['portrait-rotated'].height], [1800, 2400]);
    assert.equal(identify(byName['portrait-rotated'].src), 'JPEG 1800 2400');
    assert.equal(identify(byName.large.src), 'JPEG 2400 1200');
    const ids = figuresOf(project.chapters[0].content).map((figure) => figure.attrs.imageId).sort();
    assert.deepEqual(ids, project.images.map((image) => image.id).sort());
  } finally {
    await app.close();
  }
});

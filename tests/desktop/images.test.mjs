// Pictures pasted into the real window: the WebKit engine turns a sideways-stored photo upright
// and downscales it, and re-encodes a large WebP as JPEG; each becomes a figure in the chapter.
// A photograph of 60 MB is taken; a picture of 400 megapixels is refused before it is decoded.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { crc32, deflateSync } from 'node:zlib';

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

async function openThesis(file, text) {
  const content = { type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'par0000001' }, content: [{ type: 'text', text }] }] };
  await writeFile(
    file,
    JSON.stringify({ format: 'scriptor', version: 1, id: 'tesi000002', meta: { title: 'Tesi con foto' }, chapters: [{ id: 'cap0000001', title: 'Uno', numbered: true, content }] }),
  );
  const app = await startApp({ args: [file] });
  assert.ok(await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes(text), 8000), 'the thesis did not open');
  return app;
}

/** Pastes picture files into the chapter, each read by the shell as the file dialog's road reads it. */
async function pasteFiles(app, pictures) {
  await app.run(
    `const files = [];
     for (const p of args[0]) {
       const base64 = await window.__SCRIPTOR__.invoke('read_binary_file', { path: p.path });
       files.push(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], p.name, { type: p.type }));
     }
     const body = document.querySelector('.thesis-body .ProseMirror') ?? document.querySelector('.thesis-body');
     body.focus();
     const paste = new Event('paste', { bubbles: true, cancelable: true });
     Object.defineProperty(paste, 'clipboardData', { value: { files, types: ['Files'], getData: () => '' } });
     body.dispatchEvent(paste);`,
    pictures,
  );
}

async function autosavedImages(app, count) {
  let project = null;
  const stored = await app.waitFor(async () => {
    const autosave = await readFile(path.join(app.dirs.appData, 'autosave.scriptor'), 'utf8').catch(() => '');
    if (!autosave.includes('"images"')) return false;
    project = JSON.parse(autosave);
    return project.images?.length === count && figuresOf(project.chapters[0].content).length === count;
  }, AUTOSAVE_WAIT_MS);
  assert.ok(stored, `the autosave never held ${count} images and their figures`);
  return project;
}

test('a pasted portrait photo is stored upright and downscaled, a large WebP as JPEG', async () => {
  const app = await openThesis(path.join(folder, 'immagini.scriptor'), 'Foto.');
  try {
    await pasteFiles(app, [['portrait-rotated.jpg', 'image/jpeg'], ['large.webp', 'image/webp']].map(([name, type]) => ({ name, type, path: path.join(fixtures, name) })));
    const project = await autosavedImages(app, 2);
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

// A one-bit grey PNG: a few dozen kilobytes on disk, 1.6 GB once decoded.
function hugePng(side) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([1, 0, 0, 0, 0], 8);
  const rows = Buffer.alloc((Math.ceil(side / 8) + 1) * side);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

const SIZE_CASES = [
  {
    name: 'foto-grande.jpg', type: 'image/jpeg',
    // Random noise keeps the file large: about 60 MB at this quality.
    make: (file) => execFileSync('convert', ['-size', '6500x5000', 'xc:', '+noise', 'Random', '-quality', '92', file]),
    stored: 'JPEG 2400 1846',
  },
  {
    name: 'enorme.png', type: 'image/png',
    make: (file) => writeFile(file, hugePng(20000)),
    refused: 'Immagine troppo grande (20000 × 20000 pixel): si possono aggiungere immagini fino a 100 megapixel.',
  },
];

test('a photograph of 60 MB is taken and downscaled; a picture of 20000 × 20000 pixels is refused with its size', async () => {
  for (const picture of SIZE_CASES) {
    picture.path = path.join(folder, picture.name);
    await picture.make(picture.path);
  }
  assert.ok((await stat(SIZE_CASES[0].path)).size > 50e6, 'the photograph is as large as a camera makes it');
  const app = await openThesis(path.join(folder, 'dimensioni.scriptor'), 'Dimensioni.');
  try {
    for (const { name, type, path: file, refused } of SIZE_CASES) {
      await pasteFiles(app, [{ name, type, path: file }]);
      if (refused) assert.ok(await app.waitFor(async () => (await app.run('return document.body.innerText;')).includes(refused), 8000), `${name}: no size message`);
    }
    const project = await autosavedImages(app, SIZE_CASES.filter((c) => c.stored).length);
    assert.deepEqual(project.images.map((image) => `${image.name} ${identify(image.src)}`), SIZE_CASES.filter((c) => c.stored).map((c) => `${c.name.replace(/\.\w+$/, '')} ${c.stored}`));
  } finally {
    await app.close();
  }
});

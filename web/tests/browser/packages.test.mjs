// The EPUB and ODT packages of a hostile thesis, written in a real page whose decoders and canvas
// read the pictures: a scripted SVG, pictures that are empty, mislabelled, undecodable or damaged
// after a sound header, links by schemes a reader should not follow. epubcheck reads the book;
// ImageMagick every picture.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from './harness.mjs';
import { bundleForPage } from './page-bundle.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'scriptor-packages-'));
const files = {};
let fixture;

before(async () => {
  const script = await bundleForPage('tests/browser/packages-entry.ts', 'ScriptorPackages');
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><title>Pacchetti</title>');
    await page.addScriptTag({ content: script });
    const written = await page.evaluate(async () => {
      const { exportEpub, exportOdt, hostileThesis, HOSTILE_PICTURES, HOSTILE_LINKS } = window.ScriptorPackages;
      const base64 = (bytes) => {
        let binary = '';
        for (const byte of bytes) binary += String.fromCharCode(byte);
        return btoa(binary);
      };
      return {
        // The page is no secure context, so it offers no random ids.
        epub: base64(await exportEpub(hostileThesis(), { uuid: '123e4567-e89b-42d3-a456-426614174000' })),
        odt: base64(await exportOdt(hostileThesis())),
        captions: Object.keys(HOSTILE_PICTURES),
        links: HOSTILE_LINKS,
      };
    });
    for (const format of ['epub', 'odt']) {
      files[format] = path.join(work, `ostile.${format}`);
      fs.writeFileSync(files[format], Buffer.from(written[format], 'base64'));
    }
    fixture = written;
  } finally {
    await browser.close();
  }
});

after(() => fs.rmSync(work, { recursive: true, force: true }));

const entries = (file) => execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' }).split('\n').filter(Boolean);
const entryText = (file, entry) => execFileSync('unzip', ['-p', file, entry], { encoding: 'utf8', maxBuffer: 1 << 26 });
/** A picture's format and proportions, as ImageMagick reads them. */
function identify(file, entry) {
  const [format, width, height] = execFileSync('identify', ['-format', '%m %w %h', '-'], { input: execFileSync('unzip', ['-p', file, entry]), encoding: 'utf8' }).split(' ');
  return `${format} ${(width / height).toFixed(2)}`;
}

test('the book passes epubcheck', () => {
  const run = spawnSync('java', ['-jar', '/usr/share/java/epubcheck.jar', '--quiet', files.epub], { encoding: 'utf8', timeout: 120_000 });
  assert.equal(`${run.stdout}${run.stderr}`.trim(), '');
  assert.equal(run.status, 0);
});

for (const [format, folder, content] of [['epub', 'OEBPS/images/', 'OEBPS/content.xhtml'], ['odt', 'Pictures/', 'content.xml']]) {
  test(`the ${format} carries the drawable pictures as PNG or JPEG, every caption, and only links to follow`, () => {
    const pictures = entries(files[format]).filter((entry) => entry.startsWith(folder));
    // The scripted SVG drawn as PNG in its view box's proportions, the GIF without its trailer as
    // the page drew it, the real photograph as it was.
    assert.deepEqual(pictures.map((entry) => identify(files[format], entry)).sort(), ['JPEG 1.00', 'PNG 1.00', 'PNG 1.33']);
    const text = entryText(files[format], content);
    for (const caption of fixture.captions) assert.ok(text.includes(caption), caption);
    for (const [href, kept] of fixture.links) assert.equal(text.includes(`href="${href}"`), kept, href);
    assert.doesNotMatch(text, /data:|javascript:|<script|onload|onclick/);
  });
}

import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import JSZip from 'jszip';
import { createProject } from '../../document/newProject';
import { HOSTILE, JPEG_30X30, PNG_40X30, doc, figure, officeThesis, svgChart } from '../testing/officeThesis';
import { readByHeader } from '../testing/pictureReaders';
import { expectedMethod, zipListing } from '../testing/zipListing';
import { exportOdt } from './index';
import { odfText } from './content';
import { stylesXml } from './styles';

const NOW = new Date('2025-03-04T05:06:07.890Z');
const work = mkdtempSync(path.join(tmpdir(), 'odt-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

const xmlParts = ['META-INF/manifest.xml', 'content.xml', 'styles.xml', 'meta.xml'];

async function written(name: string, bytes: Uint8Array): Promise<{ file: string; zip: JSZip }> {
  const file = path.join(work, `${name}.odt`);
  writeFileSync(file, bytes);
  return { file, zip: await JSZip.loadAsync(bytes) };
}

describe('the ODT package', () => {
  const files: Record<string, { file: string; zip: JSZip }> = {};
  let converted: { stderr: string };

  beforeAll(async () => {
    files.thesis = await written('thesis', await exportOdt(officeThesis(), { now: NOW, readPicture: readByHeader }));
    files.arabic = await written('arabic', await exportOdt(officeThesis({ languages: { primary: 'ar', secondary: [] }, title: 'اللغة' }), { now: NOW, readPicture: readByHeader }));
    files.bare = await written('bare', await exportOdt(createProject({ title: '', author: '' }), { now: NOW }));
    // One LibreOffice start for every file; it exits 0 even when it cannot load one.
    const profile = path.join(work, 'profile');
    const run = spawnSync('soffice', [
      '--headless', '--norestore', `-env:UserInstallation=file://${profile}`, '--convert-to', 'txt:Text', '--outdir', work,
      ...Object.values(files).map((entry) => entry.file),
    ], { encoding: 'utf8', timeout: 120_000 });
    converted = { stderr: run.stderr };
  }, 150_000);

  it.each(['thesis', 'arabic', 'bare'])('%s: the media type comes first and stored, pictures stored and text deflated', (name) => {
    const entries = zipListing(files[name].file);
    expect(entries[0]).toEqual({ method: 'stored', path: 'mimetype' });
    for (const entry of entries.slice(1)) expect(entry.method, entry.path).toBe(expectedMethod(entry.path));
    expect(entries.some((entry) => entry.path.endsWith('/'))).toBe(false);
    expect(entries.slice(1, 5).map((entry) => entry.path)).toEqual(xmlParts);
  });

  it.each(['thesis', 'arabic', 'bare'])('%s: every XML part is well-formed and the manifest lists every entry', async (name) => {
    const { zip, file } = files[name];
    for (const part of xmlParts) {
      const lint = spawnSync('xmllint', ['--noout', '-'], { input: await zip.file(part)!.async('string'), encoding: 'utf8' });
      expect(lint.stderr, part).toBe('');
      expect(lint.status, part).toBe(0);
    }
    const manifest = await zip.file('META-INF/manifest.xml')!.async('string');
    const listed = [...manifest.matchAll(/manifest:full-path="([^"]+)"/g)].map((match) => match[1]);
    const stored = Object.keys(zip.files).filter((entry) => entry !== 'mimetype' && entry !== 'META-INF/manifest.xml');
    expect(listed).toEqual(['/', ...stored]);
    expect(manifest).toMatch(/<manifest:manifest [^>]*manifest:version="1\.3"/);
    expect(manifest).toContain('manifest:full-path="/" manifest:version="1.3" manifest:media-type="application/vnd.oasis.opendocument.text"');
    for (const part of ['content.xml', 'styles.xml', 'meta.xml']) expect(await zip.file(part)!.async('string')).toContain('office:version="1.3"');
    expect(existsSync(file.replace(/\.odt$/, '.txt')), 'LibreOffice loaded it').toBe(true);
  });

  it('opens in LibreOffice with the thesis text in order, markup and all', async () => {
    expect(converted.stderr).not.toContain('Error:');
    const textOf = readFileSync(path.join(work, 'thesis.txt'), 'utf8').replace(/^\uFEFF/, '').replace(/\r\n/g, '\n');
    await expect(textOf).toMatchFileSnapshot('__golden__/officeThesis.txt');
    expect(textOf).toContain(HOSTILE);
  });

  it('stores one picture file per occurrence, sized from its own header', async () => {
    const content = await files.thesis.zip.file('content.xml')!.async('string');
    const frames = [...content.matchAll(/svg:width="([\d.]+cm)" svg:height="([\d.]+cm)"[^>]*><draw:image xlink:href="([^"]+)"/g)]
      .map((match) => [match[3], match[1], match[2]]);
    expect(frames).toEqual([
      ['Pictures/img-1.png', '6.60cm', '4.95cm'],
      ['Pictures/img-2.png', '16.50cm', '8.25cm'],
      ['Pictures/img-3.png', '16.50cm', '16.50cm'],
    ]);
    expect(Object.keys(files.thesis.zip.files).filter((entry) => entry.startsWith('Pictures/'))).toEqual(frames.map((frame) => frame[0]));
  });
});

describe('ODT details', () => {
  it.each([
    ['a  b', 'a <text:s/>b'],
    ['a    b', 'a <text:s text:c="3"/>b'],
    [' lead', '<text:s/>lead'],
    ['   lead', '<text:s text:c="3"/>lead'],
    ['a\tb', 'a<text:tab/>b'],
    ['a\u000Bb\u0001c', 'a<text:line-break/>bc'],
    ['<b> & "q"', '&lt;b&gt; &amp; &quot;q&quot;'],
  ])('writes %j as %j', (input, xml) => {
    expect(odfText(input)).toBe(xml);
  });

  it.each([
    ['it', 'lr-tb'], ['ar', 'rl-tb'], ['ar-EG', 'rl-tb'], ['fa', 'rl-tb'], ['he', 'rl-tb'], ['ur', 'rl-tb'], ['en-GB', 'lr-tb'],
  ])('lays a page of a %s thesis out %s', (lang, mode) => {
    expect(stylesXml(createProject({ languages: { primary: lang, secondary: [] } }))).toContain(`style:writing-mode="${mode}"`);
  });

  it('leaves out a picture that cannot be read and keeps its caption', async () => {
    const odd = 'data:image/bmp;base64,Qk0AAAAA';
    const thesis = { ...officeThesis(), chapters: [{ id: 'c', title: 'C', numbered: true, content: doc(figure('f', odd, 'Bitmap', 50), figure('p', PNG_40X30, 'Quadrato')) }] };
    const zip = await JSZip.loadAsync(await exportOdt(thesis, { now: NOW, readPicture: readByHeader }));
    const content = await zip.file('content.xml')!.async('string');
    expect([...content.matchAll(/draw:image xlink:href="([^"]+)"/g)].map((match) => match[1])).toEqual(['Pictures/img-1.png']);
    expect(content).toContain('<text:p text:style-name="P_center"></text:p><text:p text:style-name="Caption">Fig. 1.1 — Bitmap</text:p>');
  });

  it('gives every picture of a repeated source its own file', async () => {
    const thesis = {
      ...officeThesis(),
      chapters: [{ id: 'c', title: 'C', numbered: true, content: doc(...[1, 2, 3].map((n) => figure(`f${n}`, JPEG_30X30, `Foto ${n}`)), figure('g', svgChart('#3366cc'), 'G'), figure('p', PNG_40X30, 'P')) }],
    };
    const zip = await JSZip.loadAsync(await exportOdt(thesis, { now: NOW, readPicture: readByHeader }));
    expect(Object.keys(zip.files).filter((entry) => entry.startsWith('Pictures/'))).toEqual([
      'Pictures/img-1.jpeg', 'Pictures/img-2.jpeg', 'Pictures/img-3.jpeg', 'Pictures/img-4.png', 'Pictures/img-5.png',
    ]);
  });
});

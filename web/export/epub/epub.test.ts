// @vitest-environment jsdom
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import JSZip from 'jszip';
import type { Chapter, Project } from '../../document/project';
import { createProject } from '../../document/newProject';
import { escapeHtml } from '../../document/html';
import { HOSTILE, JPEG_30X30, PNG_40X30, doc, figure, officeThesis, svgChart, video } from '../testing/officeThesis';
import { readByHeader } from '../testing/pictureReaders';
import { expectedMethod, zipListing } from '../testing/zipListing';
import { exportEpub, toXhtml } from './index';

const NOW = new Date('2025-03-04T05:06:07.890Z');
const work = mkdtempSync(path.join(tmpdir(), 'epub-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

const withChapters = (project: Project, chapters: Chapter[]): Project => ({ ...project, chapters });
const chapter = (id: string, ...content: Parameters<typeof doc>): Chapter => ({ id, title: `Capitolo ${id}`, numbered: true, content: doc(...content) });

// Two SVG pictures of one length whose data agree far beyond their first 48 bytes.
const [RED, BLUE] = [svgChart('#cc3333'), svgChart('#3366cc')];

const BOOKS: Record<string, () => Project> = {
  thesis: () => officeThesis(),
  rtl: () => officeThesis({ languages: { primary: 'ar', secondary: [] }, title: 'اللغة العربية' }),
  pictures: () => withChapters(officeThesis(), [
    chapter('p', ...[1, 2, 3].map((n) => figure(`f${n}`, JPEG_30X30, `Foto ${n}`)), figure('r', RED, 'Rosso'), figure('b', BLUE, 'Blu'),
      figure('w', 'https://example.org/foto.png', 'Dal web'), video('https://youtu.be/dQw4w9WgXcQ'), figure('p1', PNG_40X30, 'Piccola', 40),
      figure('t', `data:image/svg+xml,${encodeURIComponent(atob(RED.split(',')[1]))}`, 'In chiaro')),
  ]),
  bare: () => withChapters(createProject({ title: '', author: '', bibliographyTitle: '' }), [
    { id: 'e', title: '', numbered: true, content: doc() },
  ]),
};

describe('the EPUB publication', () => {
  const books: Record<string, JSZip> = {};
  const checked: Record<string, string> = {};

  beforeAll(async () => {
    for (const [name, make] of Object.entries(BOOKS)) {
      const bytes = await exportEpub(make(), { now: NOW, uuid: '123e4567-e89b-42d3-a456-426614174000', readPicture: readByHeader });
      const file = path.join(work, `${name}.epub`);
      writeFileSync(file, bytes);
      books[name] = await JSZip.loadAsync(bytes);
      const run = spawnSync('java', ['-jar', '/usr/share/java/epubcheck.jar', '--quiet', file], { encoding: 'utf8', timeout: 120_000 });
      checked[name] = `${run.stdout}${run.stderr}`.trim() + (run.status === 0 ? '' : ` (exit ${run.status})`);
    }
  }, 240_000);

  it.each(Object.keys(BOOKS))('%s passes epubcheck without errors or warnings', (name) => {
    expect(checked[name]).toBe('');
  });

  it.each(Object.keys(BOOKS))('%s: the media type first and stored, the package in its order, pictures stored and text deflated', async (name) => {
    const listing = zipListing(path.join(work, `${name}.epub`));
    expect(listing.map((entry) => entry.path).slice(0, 6)).toEqual([
      'mimetype', 'META-INF/container.xml', 'OEBPS/content.opf', 'OEBPS/content.xhtml', 'OEBPS/nav.xhtml', 'OEBPS/style.css',
    ]);
    expect(listing[0].method).toBe('stored');
    for (const entry of listing.slice(1)) {
      expect(entry.method, entry.path).toBe(expectedMethod(entry.path));
      expect(entry.path.endsWith('/'), entry.path).toBe(false);
    }
    expect(await books[name].file('mimetype')!.async('string')).toBe('application/epub+zip');
  });

  it('reads right to left in an Arabic thesis', async () => {
    const opf = await books.rtl.file('OEBPS/content.opf')!.async('string');
    const content = await books.rtl.file('OEBPS/content.xhtml')!.async('string');
    expect(opf).toContain('<spine page-progression-direction="rtl">');
    expect(content).toMatch(/<html [^>]*lang="ar" xml:lang="ar" dir="rtl">/);
  });

  it('stores a picture used three times once, two different pictures twice however alike, and a picture not in Base64', async () => {
    const zip = books.pictures;
    expect(Object.keys(zip.files).filter((entry) => entry.includes('/images/'))).toEqual([
      'OEBPS/images/img-1.jpg', 'OEBPS/images/img-2.png', 'OEBPS/images/img-3.png', 'OEBPS/images/img-4.png', 'OEBPS/images/img-5.png',
    ]);
    const content = await zip.file('OEBPS/content.xhtml')!.async('string');
    expect(content.split('src="images/img-1.jpg"').length - 1).toBe(3);
    expect(content).toContain('src="images/img-5.png"');
    expect(content).not.toMatch(/<iframe|src="http|data:image/);
    expect(content).toContain('▶ Video: <a href="https://youtu.be/dQw4w9WgXcQ">');
    expect(content).toContain('<a href="https://example.org/foto.png">https://example.org/foto.png</a>');
    expect(content).not.toContain('data-gx-packed');
  });

  it('keeps markup typed in the thesis as text, and drops characters XML forbids', async () => {
    const content = await books.thesis.file('OEBPS/content.xhtml')!.async('string');
    const opf = await books.thesis.file('OEBPS/content.opf')!.async('string');
    const parsed = new DOMParser().parseFromString(content, 'application/xhtml+xml');
    expect(parsed.querySelector('parsererror')).toBeNull();
    expect(parsed.querySelectorAll('script')).toHaveLength(0);
    expect(parsed.body.textContent).toContain(HOSTILE);
    expect(content).not.toContain('\u000B');
    expect(new DOMParser().parseFromString(opf, 'application/xml').querySelector('title')?.textContent).toBe(`La lingua ${HOSTILE}`);
  });

  it('lists chapters, sections and the bibliography in the navigation, and no bibliography when there is none', async () => {
    const nav = await books.thesis.file('OEBPS/nav.xhtml')!.async('string');
    const entries = [...nav.matchAll(/<li class="(l\d)"><a href="([^"]+)">([^<]*)</g)].map((match) => match.slice(1).join(' '));
    expect(entries).toEqual([
      'l1 content.xhtml#g-c1 1 Metodo', 'l2 content.xhtml#g-h1 1.1 Fonti', 'l1 content.xhtml#g-c2 Appunti',
      'l1 content.xhtml#g-c3 2 Vuoto', 'l1 content.xhtml#bibliografia Bibliografia',
    ]);
    const bare = await books.bare.file('OEBPS/nav.xhtml')!.async('string');
    expect(bare).not.toContain('bibliografia');
    expect(bare).toContain('Senza titolo');
  });
});

describe('toXhtml', () => {
  const wellFormed = (xhtml: string) =>
    new DOMParser().parseFromString(`<div xmlns="http://www.w3.org/1999/xhtml">${xhtml}</div>`, 'application/xml');

  it.each([
    ['a non-breaking space entity', 'a&nbsp;b', (d: Document) => d.documentElement.textContent === 'a\u00A0b'],
    ['named entities', '&eacute;&hellip;&copy;', (d: Document) => d.documentElement.textContent === 'é…©'],
    ['void elements', '<p>a<br>b<wbr>c</p><hr><img src="x.png" alt="x">', (d: Document) => d.getElementsByTagName('br').length === 1 && d.getElementsByTagName('img').length === 1],
    ['table columns', '<table><colgroup><col span="2"></colgroup><tr><td>1</td></tr></table>', (d: Document) => d.getElementsByTagName('col').length === 1],
    ['a bare boolean attribute', '<iframe src="v" allowfullscreen></iframe>', (d: Document) => d.getElementsByTagName('iframe')[0].hasAttribute('allowfullscreen')],
    ['lazy loading', '<img src="x.png" loading="lazy">', (d: Document) => !d.getElementsByTagName('img')[0].hasAttribute('loading')],
    ['unclosed paragraphs', '<p>uno<p>due', (d: Document) => d.getElementsByTagName('p').length === 2],
    ['meta, link and source', '<meta charset="utf-8"><link rel="x" href="y"><video><source src="z"></video>', (d: Document) => d.getElementsByTagName('source').length === 1],
  ])('makes %s well-formed', (_, html, holds) => {
    const parsed = wellFormed(toXhtml(html));
    expect(parsed.querySelector('parsererror')).toBeNull();
    expect(holds(parsed)).toBe(true);
  });

  it('keeps typed markup as text', () => {
    const parsed = wellFormed(toXhtml(`<p>${escapeHtml(HOSTILE)}</p>`));
    expect(parsed.documentElement.textContent).toBe(HOSTILE);
  });
});

import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { dataUrlToBytes, imageMimeType, imageNameOf, isTruncatedImage, readImageMeta } from './images';

const fixture = (name: string) => new Uint8Array(fs.readFileSync(path.join(import.meta.dirname, 'fixtures', name)));

describe('file names of images', () => {
  it.each([
    ['foto.JPG', 'image/jpeg'],
    ['scan.jpeg', 'image/jpeg'],
    ['grafico.png', 'image/png'],
    ['logo.Svg', 'image/svg+xml'],
    ['anim.gif', 'image/gif'],
    ['foto.webp', 'image/webp'],
    ['vecchia.bmp', 'image/bmp'],
    ['senza-estensione', 'image/png'],
    ['documento.tiff', 'image/png'],
  ])('%s is %s', (name, mime) => {
    expect(imageMimeType(name)).toBe(mime);
  });

  it.each([
    ['foto.tar.jpg', 'foto.tar'],
    ['IMG_1.JPEG', 'IMG_1'],
    ['Mappa v2.0', 'Mappa v2.0'],
    ['Mappa v2.0 del centro', 'Mappa v2.0 del centro'],
    ['Fig. 3. Il Duomo', 'Fig. 3. Il Duomo'],
    ['.jpg', 'Immagine'],
    ['  ', 'Immagine'],
    ['relazione.pdf', 'relazione.pdf'],
  ])('%j is named %j', (fileName, name) => {
    expect(imageNameOf(fileName)).toBe(name);
  });
});

describe('data URLs', () => {
  it('gives MIME type and bytes, PNG when the URL names no type', () => {
    expect(dataUrlToBytes('data:image/gif;base64,R0lG')).toEqual({ mime: 'image/gif', bytes: new Uint8Array([0x47, 0x49, 0x46]) });
    expect(dataUrlToBytes('data:;base64,AAE=')).toEqual({ mime: 'image/png', bytes: new Uint8Array([0, 1]) });
    expect(dataUrlToBytes('https://example.org/a.png')).toBeNull();
  });
});

describe('files that stop before their end', () => {
  const bytes = (...parts: (number[] | string)[]) =>
    new Uint8Array(parts.flatMap((part) => (typeof part === 'string' ? [...part].map((c) => c.charCodeAt(0)) : part)));
  const jpeg = (tail: number[]) => bytes([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0], [0xff, 0xda, 0, 2], [1, 2, 0xff, 0, 3], tail);
  const webp = (size: number, body: number) => bytes('RIFF', [size, 0, 0, 0], 'WEBP', new Array(body).fill(0));

  it.each([
    ['a whole JPEG', jpeg([0xff, 0xd9]), false],
    ['a JPEG with data after its end', jpeg([0xff, 0xd9, 9, 9]), false],
    ['a JPEG cut in its scan', jpeg([4, 5]), true],
    ['a whole PNG', bytes([0x89], 'PNG', [13, 10, 26, 10], 'IDAT', [1, 2], 'IEND', [0xae, 0x42, 0x60, 0x82]), false],
    ['a PNG cut before its end', bytes([0x89], 'PNG', [13, 10, 26, 10], 'IDAT', [1, 2]), true],
    ['a whole WebP', webp(8, 4), false],
    ['a WebP cut short', webp(20, 4), true],
    ['a PDF', bytes('%PDF-1.4'), false],
  ])('%s', (_case, file, truncated) => {
    expect(isTruncatedImage(file)).toBe(truncated);
  });
});

describe('author and rights read from the file', () => {
  it.each([
    ['author-exif.jpg', { author: 'Anna Rossi', copyright: '© 2024 Anna Rossi' }],
    ['author-xmp.jpg', { author: 'Marco Bianchi, Luisa Verdi', copyright: 'CC BY 4.0' }],
    ['author-iptc.jpg', { author: 'Giulia Neri', copyright: 'Archivio Neri' }],
    ['no-metadata.jpg', { author: '', copyright: '' }],
  ])('%s', async (name, meta) => {
    expect(await readImageMeta(fixture(name))).toEqual(meta);
  });

  it('reads a file it cannot parse as having no author', async () => {
    expect(await readImageMeta(new TextEncoder().encode('%PDF-1.4'))).toEqual({ author: '', copyright: '' });
  });
});

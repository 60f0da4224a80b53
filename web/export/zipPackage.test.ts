import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, afterEach, describe, expect, it, vi } from 'vitest';
import JSZip from 'jszip';
import { zipListing } from './testing/zipListing';
import { zipPackage } from './zipPackage';

const work = mkdtempSync(path.join(tmpdir(), 'zip-package-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

// Compressible bytes, so that a deflated entry would really shrink and a stored one shows.
const bytes = new Uint8Array(4096).fill(65);
const ENTRIES: [string, string][] = [
  ['Pictures/img-1.jpeg', 'stored'],
  ['Pictures/img-2.jpg', 'stored'],
  ['OEBPS/images/img-3.png', 'stored'],
  ['OEBPS/images/img-4.webp', 'stored'],
  ['OEBPS/images/img-5.gif', 'stored'],
  ['OEBPS/images/img-6.PNG', 'stored'],
  ['OEBPS/images/img-7.svg', 'deflated'],
  ['content.xml', 'deflated'],
  ['OEBPS/content.xhtml', 'deflated'],
  ['OEBPS/style.css', 'deflated'],
  ['notes.png.txt', 'deflated'],
];

afterEach(() => vi.unstubAllGlobals());

// Our writer where the platform deflates streams, the library where it cannot (older web views).
const WRITERS: [string, () => void][] = [
  ['over the platform\'s deflate stream', () => undefined],
  ['through the library without one', () => vi.stubGlobal('CompressionStream', undefined)],
];

describe.each(WRITERS)('zipPackage %s', (_, platform) => {
  it('puts the media type first and stored, stores compressed pictures and deflates the rest, all readable back', async () => {
    platform();
    const file = path.join(work, 'package.zip');
    const written = await zipPackage('application/x-test', ENTRIES.map(([entry]) => [entry, bytes]));
    writeFileSync(file, written);
    const listing = zipListing(file);
    expect(listing[0]).toEqual({ path: 'mimetype', method: 'stored' });
    expect(listing.slice(1).map((entry) => [entry.path, entry.method])).toEqual(ENTRIES);
    expect(new TextDecoder().decode(written.subarray(30, 56))).toBe('mimetypeapplication/x-test');
    const zip = await JSZip.loadAsync(written, { checkCRC32: true });
    expect(await zip.file('mimetype')!.async('string')).toBe('application/x-test');
    for (const [entry] of ENTRIES) expect(await zip.file(entry)!.async('uint8array'), entry).toEqual(bytes);
  });
});

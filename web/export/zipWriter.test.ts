import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import JSZip from 'jszip';
import { zipListing } from './testing/zipListing';
import { crc32, writeZip, type ZipFile } from './zipWriter';

const work = mkdtempSync(path.join(tmpdir(), 'zip-writer-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

const text = (value: string) => new TextEncoder().encode(value);
// Bytes no deflater shrinks, so a stored entry and a deflated one both round-trip real content.
const noise = Uint8Array.from({ length: 70_001 }, (_, i) => (Math.imul(i + 1, 2654435761) >>> 23) & 0xff);

const FILES: ZipFile[] = [
  { path: 'mimetype', data: text('application/epub+zip'), deflate: false },
  { path: 'OEBPS/content.xhtml', data: text('<p>Già è così</p>'.repeat(500)), deflate: true },
  { path: 'OEBPS/images/img-1.png', data: noise, deflate: false },
  { path: 'OEBPS/noise.bin', data: noise, deflate: true },
  { path: 'OEBPS/empty.css', data: new Uint8Array(0), deflate: true },
  { path: 'OEBPS/empty.gif', data: new Uint8Array(0), deflate: false },
  { path: 'OEBPS/images/città-ü-日本.jpg', data: text('not really a photo'), deflate: false },
  { path: 'Pictures/رسم.svg', data: text('<svg xmlns="http://www.w3.org/2000/svg"/>'), deflate: true },
];

describe('writeZip', () => {
  it('writes every entry in order, stored or deflated as asked, and readers get the same bytes and names back', async () => {
    const written = await writeZip(FILES);
    const file = path.join(work, 'written.zip');
    writeFileSync(file, written);
    // unzip checks every entry's CRC and lengths.
    expect(execFileSync('unzip', ['-tq', file], { encoding: 'utf8' })).toMatch(/No errors detected/);
    expect(zipListing(file).map((entry) => [entry.path, entry.method])).toEqual(
      FILES.map((entry) => [entry.path, entry.deflate ? 'deflated' : 'stored']));
    const zip = await JSZip.loadAsync(written, { checkCRC32: true });
    expect(Object.keys(zip.files)).toEqual(FILES.map((entry) => entry.path));
    for (const entry of FILES) expect(await zip.file(entry.path)!.async('uint8array'), entry.path).toEqual(entry.data);
  });

  it('flags UTF-8 names only where they leave ASCII', async () => {
    const written = await writeZip(FILES);
    const view = new DataView(written.buffer);
    let at = 0;
    for (const entry of FILES) {
      const flags = view.getUint16(at + 6, true);
      const nameLength = view.getUint16(at + 26, true);
      expect(Boolean(flags & 0x0800), entry.path).toBe(/[^\x00-\x7f]/.test(entry.path));
      at += 30 + nameLength + view.getUint32(at + 18, true);
    }
  });

  it('keeps the first entry readable at its fixed offset when it is stored', async () => {
    const written = await writeZip(FILES);
    expect(new TextDecoder().decode(written.subarray(30, 58))).toBe('mimetypeapplication/epub+zip');
  });

  it('writes an archive of no entries that readers open', async () => {
    const zip = await JSZip.loadAsync(await writeZip([]));
    expect(Object.keys(zip.files)).toEqual([]);
  });
});

describe('crc32', () => {
  it.each([
    ['', 0],
    ['a', 0xe8b7be43],
    ['123456789', 0xcbf43926],
    ['The quick brown fox jumps over the lazy dog', 0x414fa339],
  ])('of %j', (value, expected) => expect(crc32(text(value))).toBe(expected));

  it('agrees with the library on lengths around its eight-byte steps', async () => {
    for (const length of [1, 7, 8, 9, 15, 16, 17, 4099]) {
      const bytes = noise.subarray(0, length);
      const zip = new JSZip().file('x', bytes, { compression: 'STORE' });
      const archive = await zip.generateAsync({ type: 'uint8array' });
      expect(crc32(bytes), `${length} bytes`).toBe(new DataView(archive.buffer).getUint32(14, true));
    }
  });
});

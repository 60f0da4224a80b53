import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { QR_MAX_BYTES, fitsQrCode, qrMatrix, qrSvg } from './qrCode';

const dir = mkdtempSync(path.join(tmpdir(), 'scriptor-qr-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

// What a phone would read: the drawing rasterised on white (on a transparent ground the
// reader finds nothing), then decoded by an independent reader.
function decode(svg: string): string {
  const svgFile = path.join(dir, 'code.svg');
  const pngFile = path.join(dir, 'code.png');
  writeFileSync(svgFile, svg);
  execFileSync('rsvg-convert', ['-b', 'white', '-w', '600', '-h', '600', '-o', pngFile, svgFile]);
  return execFileSync('zbarimg', ['--quiet', '--raw', pngFile], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).replace(/\n$/, '');
}

describe('QR codes', () => {
  it.each([
    ['a plain address', 'https://example.org/'],
    ['a query and letters outside ASCII', 'https://example.org/cerca?q=città è già&lang=it'],
    ['letters beyond Latin-1', 'https://пример.рф/слово?q=中文'],
    ['a long address', `https://example.org/archivio/${'a1b2c3d4e5'.repeat(27)}`.slice(0, 300)],
  ])('read back %s', (_, text) => {
    expect(decode(qrSvg(text))).toBe(text);
  });

  it('read back on a background of their own', () => {
    expect(decode(qrSvg('https://example.org/x', { color: '#111111', background: '#FFFFFF', quiet: 4 }))).toBe('https://example.org/x');
  });

  it('are the same code when an address comes again, whatever a caller did to an earlier matrix', () => {
    const text = 'https://example.org/di-nuovo';
    const first = qrSvg(text);
    qrMatrix(text).forEach((row) => row.fill(true));
    expect(qrSvg(text)).toBe(first);
    expect(decode(qrSvg(text))).toBe(text);
  });

  it('take as many bytes as the largest code holds, and say when a text is too long', () => {
    const longest = 'x'.repeat(QR_MAX_BYTES);
    expect(fitsQrCode(longest)).toBe(true);
    expect(qrMatrix(longest)).toHaveLength(177);
    // Two bytes each: the limit counts the text as it is encoded, not its characters.
    expect(fitsQrCode('п'.repeat(Math.ceil(QR_MAX_BYTES / 2)))).toBe(false);
    expect(fitsQrCode('è'.repeat(QR_MAX_BYTES))).toBe(true);
    expect(() => qrMatrix(`${longest}x`)).toThrow();
  });
});

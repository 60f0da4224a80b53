// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { FONT_TABLES } from './fontTables';
import { createMeasurer } from './index';
import type { FontRequest } from './measurer';

// Carlito is drawn to Calibri's metrics and is the font the Calibri tables were made from.
const CARLITO = readFileSync('/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf');
const tables = createMeasurer(FONT_TABLES);
const file = createMeasurer(FONT_TABLES, { fonts: [{ data: CARLITO, name: 'Calibri' }] });
// The tables round each width and kerning value to a thousandth of an em.
const rounding = (characters: number, request: FontRequest) => characters * 2 * 0.0005 * (request.size ?? 10);

describe('a font file read for its faces', () => {
  const sentence = 'Nel 1998 la Tavola rotonda «Wave» affrontò, per l’ultima volta, AVA e office.';

  it.each<[string, FontRequest]>([
    ['plain', { font: 'Calibri', size: 11 }],
    ['kerned', { font: 'Calibri', size: 11, kerning: 8 }],
    ['with ligatures', { font: 'Calibri', size: 11, ligatures: 'standard' }],
  ])('measures text %s as the Calibri tables do', (_, request) => {
    for (const ch of new Set(sentence)) expect(Math.abs(file.measureWidth(ch, request) - tables.measureWidth(ch, request))).toBeLessThan(0.01);
    expect(Math.abs(file.measureWidth('AV', request) - tables.measureWidth('AV', request))).toBeLessThan(0.01);
    expect(Math.abs(file.measureWidth(sentence, request) - tables.measureWidth(sentence, request)))
      .toBeLessThan(0.01 + rounding([...sentence].length, request));
  });

  it('kerns "AV" from the file', () => {
    expect(file.measureWidth('AV', { font: 'Calibri', size: 11, kerning: 8 })).toBeLessThan(file.measureWidth('AV', { font: 'Calibri', size: 11 }) - 0.3);
  });

  it('takes its family name from the file unless one is given', () => {
    const own = createMeasurer(FONT_TABLES, { fonts: [{ data: CARLITO }] });
    const kerned = { font: 'Carlito', size: 11, kerning: 8 };
    expect(tables.unknownShaping('AV', kerned)).toBeDefined();
    expect(own.unknownShaping('AV', kerned)).toBeUndefined();
    expect(own.measureWidth('Tesi', { font: 'Arial', size: 10 })).toBe(tables.measureWidth('Tesi', { font: 'Arial', size: 10 }));
    expect(own.measureWidth('Tesi', { font: 'Carlito', size: 10, bold: true })).toBe(tables.measureWidth('Tesi', { font: 'Carlito', size: 10, bold: true }));
  });

  it('leaves characters without a glyph to the tables', () => {
    const request = { font: 'Calibri', size: 10 };
    expect(file.measureWidth('a\u0e01', request)).toBeCloseTo(file.measureWidth('a', request) + tables.measureWidth('\u0e01', request), 9);
    expect(file.unknownCharacter('Tesi\ue000', request)).toBe('\ue000');
    expect(file.unknownFont(request, 'Tesi')).toBe(false);
  });
});

describe('font files that cannot be read', () => {
  const bytes = (...parts: (string | number[])[]) =>
    Uint8Array.from(parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p)));
  const collectionOf = (count: number) => bytes('ttcf', [0, 1, 0, 0], [0, 0, count >> 8, count & 255], [0, 0, 0, 16]);

  it.each<[string, Uint8Array, string]>([
    ['a WOFF file', bytes('wOFF', Array(40).fill(0)), 'The font is a web font (WOFF), which is compressed. Give it as a TrueType or OpenType font (.ttf or .otf)'],
    ['a WOFF2 file', bytes('wOF2', Array(40).fill(0)), 'The font is a web font (WOFF), which is compressed. Give it as a TrueType or OpenType font (.ttf or .otf)'],
    ['a PNG', bytes([0x89], 'PNG', Array(20).fill(0)), "The data isn't a TrueType or OpenType font"],
    ['a file cut short in its tables', CARLITO.subarray(0, 4000), 'The font file is cut short: its '],
    ['a file cut short in its directory', CARLITO.subarray(0, 20), 'The font file is damaged: it points past its end'],
    ['a collection that claims too many fonts', collectionOf(300), 'The font file is damaged: it says it has more fonts than it has room for'],
    ['a collection whose font is cut short', collectionOf(1), 'The font file is damaged: it points past its end'],
  ])('refuses %s', (_, data, message) => {
    expect(() => createMeasurer(FONT_TABLES, { fonts: [{ data }] })).toThrow(message);
  });

  it('names the table a font lacks', () => {
    // A directory of one table, "head", that lies inside the file.
    const font = bytes([0, 1, 0, 0], [0, 1], Array(6).fill(0), 'head', [0, 0, 0, 0], [0, 0, 0, 28], [0, 0, 0, 54], Array(54).fill(0));
    expect(() => createMeasurer(FONT_TABLES, { fonts: [{ data: font }] })).toThrow('The font has no hhea table');
  });
});

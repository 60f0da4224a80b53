// @vitest-environment node
import { existsSync, readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { FONT_TABLES } from './fontTables';
import { createMeasurer } from './index';
import type { FontRequest } from './measurer';
import { webFontAsOpenType } from './testing/webFontFile';

// The width tables of the fonts the app offers beyond Word's own, held against the faces they
// were made from: the web fonts the front end carries (variable ones at the weights the export
// writes), Gelasio for Georgia and URW's P052 for Palatino.
const PACKAGES = new URL('../../node_modules/', import.meta.url);
const URW = '/usr/share/fonts/opentype/urw-base35/';

type Style = 'regular' | 'bold' | 'italic' | 'boldItalic';
const STYLES: [Style, number, 'normal' | 'italic'][] = [
  ['regular', 400, 'normal'],
  ['bold', 700, 'normal'],
  ['italic', 400, 'italic'],
  ['boldItalic', 700, 'italic'],
];

function variable(pkg: string, family: string) {
  return (weight: number, slant: string) => {
    const file = readFileSync(new URL(`@fontsource-variable/${pkg}/files/${family}-latin-wght-${slant}.woff2`, PACKAGES));
    return webFontAsOpenType(file, weight);
  };
}
function fixed(pkg: string) {
  return (weight: number, slant: string) => webFontAsOpenType(readFileSync(new URL(`@fontsource/${pkg}/files/${pkg}-latin-${weight}-${slant}.woff`, PACKAGES)));
}
function systemFont(path: string, debianPackage: string): Uint8Array {
  if (!existsSync(path)) throw new Error(`${path} is missing: install the Debian package ${debianPackage}`);
  return readFileSync(path);
}
const P052: Record<Style, string> = { regular: 'Roman', bold: 'Bold', italic: 'Italic', boldItalic: 'BoldItalic' };

// The web fonts' lines are their own, set as the engine sets any font file; Georgia's are
// Georgia's, taller in Gelasio, and Palatino's are Palatino Linotype's, whose lines P052 does not give.
const SOURCES: [string, (weight: number, slant: string, style: Style) => Uint8Array, { ownLines: boolean; variable: boolean }][] = [
  ['EB Garamond', variable('eb-garamond', 'eb-garamond'), { ownLines: true, variable: true }],
  ['Lora', variable('lora', 'lora'), { ownLines: true, variable: true }],
  ['Source Serif 4', variable('source-serif-4', 'source-serif-4'), { ownLines: true, variable: true }],
  ['Inter', variable('inter', 'inter'), { ownLines: true, variable: true }],
  ['Libre Baskerville', fixed('libre-baskerville'), { ownLines: true, variable: false }],
  ['Georgia', fixed('gelasio'), { ownLines: false, variable: false }],
  ['Palatino Linotype', (_w, _s, style) => systemFont(`${URW}P052-${P052[style]}.otf`, 'fonts-urw-base35'), { ownLines: false, variable: false }],
];

const SAMPLE = 'Nel 1998 la «Tavola rotonda» affrontò, per l’ultima volta: WAVE, qualità & città — 42% (è così)?';
const tables = createMeasurer(FONT_TABLES);
// The tables round each width, and each kerning value, to a thousandth of an em.
const rounding = (characters: number, size: number, kerned: boolean) => characters * (kerned ? 2 : 1) * 0.0005 * size;

describe('the width tables of the fonts the app offers', () => {
  // A variable face read back here is moved to its weight in its advances only, so its kerning
  // is the default instance's: kerning is held against the faces as their files give them.
  const cases = SOURCES.flatMap(([font, source, { ownLines, variable }]) =>
    STYLES.map(([style, weight, slant]) => ({ font, style, weight, slant, source, ownLines, ownKerning: !variable || weight === 400 })));

  it.each(cases)('reproduce $font $style from its own face', ({ font, style, weight, slant, source, ownLines, ownKerning }) => {
    // The face goes by a name of its own, so that a face left unread would be measured by a fallback.
    const face = createMeasurer(FONT_TABLES, { fonts: [{ data: source(weight, slant, style), name: `${font} file` }] });
    const request: FontRequest = { font, size: 12, bold: style.startsWith('bold'), italic: style.endsWith('talic') };
    const fromFile = (text: string) => face.measureWidth(text, { ...request, font: `${font} file` });
    for (const ch of new Set(SAMPLE)) expect(Math.abs(fromFile(ch) - tables.measureWidth(ch, request)), ch).toBeLessThan(0.01);
    expect(Math.abs(fromFile(SAMPLE) - tables.measureWidth(SAMPLE, request))).toBeLessThanOrEqual(rounding([...SAMPLE].length, 12, false));
    if (ownKerning) {
      const kerned = { ...request, kerning: 8 };
      const kernedFromFile = face.measureWidth(SAMPLE, { ...kerned, font: `${font} file` });
      expect(Math.abs(kernedFromFile - tables.measureWidth(SAMPLE, kerned))).toBeLessThanOrEqual(rounding([...SAMPLE].length, 12, true));
    }
    expect(tables.unknownFont(request, SAMPLE)).toBe(false);
    if (ownLines) {
      expect(tables.measureLineHeight(request)).toBeCloseTo(face.measureLineHeight({ ...request, font: `${font} file` }), 6);
      expect(tables.measureDescent(request)).toBeCloseTo(face.measureDescent({ ...request, font: `${font} file` }), 6);
    }
  });
});

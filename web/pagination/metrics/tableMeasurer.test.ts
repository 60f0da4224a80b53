// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ARABIC_LETTERS } from './arabicJoining';
import { FONT_TABLES } from './fontTables';
import type { FontRequest } from './measurer';
import type { FontTables } from './tables';
import { averageCharacterWidth, createTableMeasurer } from './tableMeasurer';
import { createWidthFunctionMeasurer } from './widthFunctionMeasurer';

const measurer = createTableMeasurer(FONT_TABLES);
const width = (text: string, request: FontRequest) => measurer.measureWidth(text, request);

describe('the committed width tables', () => {
  it.each<[string, FontRequest, number]>([
    ['a Calibri space at 11 points', { font: 'Calibri', size: 11 }, 2.486],
    ['the same at a scale of 50', { font: 'Calibri', size: 11, scale: 50 }, 1.243],
    ['the same with 1 point of spacing', { font: 'Calibri', size: 11, characterSpacing: 1 }, 3.486],
  ])('measures %s', (_, request, expected) => {
    expect(width(' ', request)).toBeCloseTo(expected, 6);
  });

  it.each<[string, number, number]>([
    ['Calibri', 1220.703125, 268.5546875],
    ['Times New Roman', 1149.90234375, 216.30859375],
    ['Arial', 1149.90234375, 211.9140625],
    // Cambria's own lines, not those of the stand-in its widths come from (1300 and 250)
    ['Cambria', 1172.36328125, 222.16796875],
    ['Caladea', 1172.36328125, 222.16796875],
    // Georgia's and Palatino Linotype's own, not Gelasio's (1660.15625, 390.625) or P052's bounding box (1392, 283)
    ['Georgia', 1136.23046875, 219.23828125],
    ['Palatino Linotype', 1324.21875, 298.828125],
    ['P052', 1324.21875, 298.828125],
  ])('gives %s its own line height and descent', (font, lineHeight, descent) => {
    expect(measurer.measureLineHeight({ font, size: 1000 })).toBe(lineHeight);
    expect(measurer.measureDescent({ font, size: 1000 })).toBe(descent);
    expect(measurer.measureLineHeight({ font, size: 10, lineSize: 20 })).toBeCloseTo(lineHeight / 50, 9);
  });

  it('takes a request without a font as Times New Roman', () => {
    expect(width('Tesi', { size: 12 })).toBe(width('Tesi', { font: 'Times New Roman', size: 12 }));
    expect(measurer.unknownFont({}, 'Tesi')).toBe(false);
  });

  it('measures an accented letter as its base letter where the table says so', () => {
    expect(width('é', { font: 'Calibri', size: 11 })).toBe(width('e', { font: 'Calibri', size: 11 }));
    expect(width('ŕ', { font: 'Arial', size: 11 })).toBe(width('r', { font: 'Arial', size: 11 }));
  });

  it('moves a tab to the next multiple of 36 points', () => {
    const courier = { font: 'Courier New', size: 10 };
    const seven = width('abcdefg', courier);
    expect(seven).toBeCloseTo(42, 6);
    expect(width('abcdefg\t', courier)).toBe(72);
    expect(width('\tx', courier)).toBeCloseTo(36 + width('x', courier), 9);
  });

  it.each<[string, string, boolean]>([
    ['Roboto', 'Arial', true],
    ['Garamond', 'Times New Roman', true],
    ['Palatino', 'Times New Roman', true],
    ['Liberation Serif', 'Times New Roman', false],
    ['Carlito', 'Calibri', false],
    ['Gelasio', 'Georgia', false],
    ['P052', 'Palatino Linotype', false],
    ['Source Code Pro', 'Courier New', true],
    ['Noto Sans', 'Arial', true],
    ['Segoe UI', 'Calibri', true],
  ])('measures %s as %s, reported: %s', (font, as, reported) => {
    const text = 'Capitolo primo, 1999';
    expect(width(text, { font, size: 12, bold: true })).toBe(width(text, { font: as, size: 12, bold: true }));
    expect(measurer.unknownFont({ font }, text)).toBe(reported);
  });

  it('kerns Arial "AV" only at or above the threshold', () => {
    const plain = width('AV', { font: 'Arial', size: 11 });
    expect(width('AV', { font: 'Arial', size: 11, kerning: 12 })).toBe(plain);
    expect(width('AV', { font: 'Arial', size: 11, kerning: 11 })).toBeLessThan(plain - 0.5);
  });

  it('draws Calibri ligatures when they are asked for and the spacing is 0', () => {
    const plain = width('office', { font: 'Calibri', size: 11 });
    expect(width('office', { font: 'Calibri', size: 11, ligatures: 'standard' })).toBeLessThan(plain);
    expect(width('office', { font: 'Calibri', size: 11, ligatures: 'none' })).toBe(plain);
    expect(width('office', { font: 'Calibri', size: 11, ligatures: 'all', characterSpacing: 0.5 })).toBeCloseTo(plain + 3, 9);
  });

  it('falls back to the nearer style a font has', () => {
    expect(width('Tahoma', { font: 'Tahoma', size: 10, italic: true })).toBe(width('Tahoma', { font: 'Tahoma', size: 10 }));
    expect(width('Tahoma', { font: 'Tahoma', size: 10, bold: true, italic: true })).toBe(width('Tahoma', { font: 'Tahoma', size: 10, bold: true }));
  });

  it.each<[string, string, FontRequest, string | undefined]>([
    ['a private-use character', 'a\ue000', { font: 'Calibri' }, '\ue000'],
    ['a Devanagari letter', 'क', { font: 'Arial' }, 'क'],
    ['an Arabic letter in a font without joined forms', 'سلام', { font: 'Arial' }, 'س'],
    ['Cyrillic in Cambria, whose table is Latin only', 'Жук', { font: 'Cambria' }, 'Ж'],
    ['Cyrillic in Calibri', 'Жук', { font: 'Calibri' }, undefined],
    ['Japanese text', 'テスト', { font: 'Calibri' }, undefined],
  ])('finds %s', (_, text, request, expected) => {
    expect(measurer.unknownCharacter(text, request)).toBe(expected);
  });

  it.each<[string, string, FontRequest, string | undefined]>([
    ['kerning in a look-alike named as itself', 'AV', { font: 'Carlito', size: 11, kerning: 8 }, 'kernedTextFontKerning'],
    ['ligatures in a font without tables', 'office', { font: 'Roboto', ligatures: 'standard' }, 'ligaturesFontLigaturesArent'],
    ['ligatures without two letters in a row', 'a b', { font: 'Roboto', ligatures: 'standard' }, undefined],
    ['a ligature setting no font has', 'office', { font: 'Calibri', ligatures: 'fancy' }, 'ligaturesSettingNotYet'],
    ['kerning beside a character outside code page 1252', 'AΩ', { font: 'Arial', size: 11, kerning: 8 }, 'kernedTextCharacterKerning'],
    ['kerning below the threshold', 'AΩ', { font: 'Arial', size: 11, kerning: 12 }, undefined],
    ['a ligature beside Greek', 'fΩ', { font: 'Calibri', ligatures: 'standard' }, 'ligaturesBesideCharacterNot'],
    ['plain kerned Latin text', 'AVA Tavola', { font: 'Calibri', size: 11, kerning: 8, ligatures: 'standard' }, undefined],
  ])('reports shaping for %s', (_, text, request, expected) => {
    expect(measurer.unknownShaping(text, request)).toBe(expected);
  });
});

describe('East Asian fonts', () => {
  it('knows the average character widths of the fonts listed for them', () => {
    expect(averageCharacterWidth(FONT_TABLES, 'Calibri', true, true)).toBe(536.6);
    expect(averageCharacterWidth(FONT_TABLES, undefined, false, true)).toBe(401.9);
    expect(averageCharacterWidth(FONT_TABLES, 'Lora', false, false)).toBeUndefined();
  });

  it('measures a monospaced font by its own rule and line metrics', () => {
    const mincho = { font: 'ＭＳ 明朝', size: 10 };
    expect(width('テa§', mincho)).toBe(10 + 5 + 10);
    expect(measurer.measureLineHeight(mincho)).toBeCloseTo(12.97, 9);
    expect(measurer.measureDescent({ font: 'MS Gothic', size: 10 })).toBeCloseTo(2.89, 9);
    expect(measurer.unknownFont(mincho, 'Testo')).toBe(false);
    expect(measurer.measureTextHeight('テ', mincho)).toBeUndefined();
  });

  it('measures Latin text in a proportional one with its Latin companion, reporting it', () => {
    expect(width('Tesi', { font: 'Meiryo', size: 10 })).toBe(width('Tesi', { font: 'Arial', size: 10 }));
    expect(measurer.measureLineHeight({ font: 'メイリオ', size: 10 })).toBeCloseTo(19.5, 9);
    expect(measurer.unknownFont({ font: 'Meiryo' }, 'テスト')).toBe(false);
    expect(measurer.unknownFont({ font: 'Meiryo' }, 'テスト Tesi')).toBe(true);
  });

  it.each<[string, string]>([
    ['MS PMincho', 'Times New Roman'],
    ['Noto Sans CJK JP', 'MS Gothic'],
    ['Hiragino Mincho ProN', 'MS Mincho'],
  ])('reports %s, measured as %s, as not in the tables', (font, as) => {
    expect(width('Tesi', { font, size: 10 })).toBe(width('Tesi', { font: as, size: 10 }));
    expect(measurer.unknownFont({ font }, 'テスト')).toBe(true);
  });
});

// A small table: "Test" has a width for the space, sends "!" to its fallback face and has no
// other widths; its joined Arabic forms are 100 + 4 × letter + form, lam-alef 300 + 2 × alef + form, tatweel 400.
// The list of letters has 42 entries, the last six of them Persian and Urdu letters.
const DIGITS = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/';
const tenths = (values: number[]) => values.map((v) => [4096, 64, 1].map((d) => DIGITS[Math.floor((v * 10) / d) % 64]).join('')).join('');
const arabicForms = [
  ...Array.from({ length: ARABIC_LETTERS.length * 4 }, (_, i) => 100 + i),
  ...Array.from({ length: 8 }, (_, i) => 300 + i),
  400,
];
const handTables: FontTables = {
  ...FONT_TABLES,
  widths: [
    { name: 'Test', lineHeight: 1200, descent: 200, regular: '3y~0!*xc' },
    { name: 'Fallback', lineHeight: 1500, descent: 400, regular: '7O*xe' },
  ],
  fallbackFaces: [{ font: 'Fallback', style: 'regular' }],
  secondRanges: {},
  kerning: {},
  arabic: { Test: { regular: tenths(arabicForms) } },
};
const hand = createTableMeasurer(handTables);
const test1000 = { font: 'Test', size: 1000 };

describe('hand-written tables', () => {
  it('takes a character sent to a fallback face from that face, with its height', () => {
    expect(hand.measureWidth('!', test1000)).toBe(498);
    expect(hand.measureTextHeight('! ', test1000)).toEqual({ lineHeight: 1500, descent: 400 });
    expect(hand.measureTextHeight('  ', test1000)).toBeUndefined();
    expect(hand.measureTextHeight('!', { ...test1000, lineSize: 1000 })).toBeUndefined();
    expect(hand.unknownCharacter(' !"', test1000)).toBe('"');
  });

  const letter = (ch: string, form: number) => 100 + 4 * ARABIC_LETTERS.indexOf(ch) + form;
  it.each<[string, string, number]>([
    ['a word of dual-joining letters', 'بيت', letter('ب', 2) + letter('ي', 3) + letter('ت', 1)],
    ['a right-joining letter that breaks the word', 'بدب', letter('ب', 2) + letter('د', 1) + letter('ب', 0)],
    ['hamza, which joins nothing', 'بءب', letter('ب', 0) + letter('ء', 0) + letter('ب', 0)],
    ['a mark between joined letters', 'بَت', letter('ب', 2) + letter('ت', 1)],
    ['lam-alef alone', 'لا', 300 + 2 * 3],
    ['lam-alef after a joining letter', 'بلأ', letter('ب', 2) + 300 + 2 * 1 + 1],
    ['tatweel between letters', 'بـب', letter('ب', 2) + 400 + letter('ب', 1)],
  ])('joins %s', (_, text, expected) => {
    expect(hand.measureWidth(text, test1000)).toBeCloseTo(expected, 6);
    expect(hand.unknownCharacter(text, test1000)).toBeUndefined();
  });

  it('leaves joined forms out for italic text and for spaced text', () => {
    expect(hand.unknownCharacter('بيت', { ...test1000, italic: true })).toBe('ب');
    expect(hand.unknownCharacter('بيت', { ...test1000, characterSpacing: 1 })).toBe('ب');
  });
});

describe('the measurer built on a width function', () => {
  const calls: unknown[] = [];
  const byFunction = createWidthFunctionMeasurer((text, font) => {
    calls.push(font);
    return text.length * 10;
  }, measurer);

  it('measures each piece between tabs with the function, then scale and spacing', () => {
    expect(byFunction.measureWidth('abcd\tx', { font: 'Lora', size: 9 })).toBe(82);
    expect(byFunction.measureWidth('ab', { font: 'Lora', scale: 50, characterSpacing: 1 })).toBe(12);
    expect(calls[0]).toEqual({ name: 'Lora', size: 9, bold: false, italic: false });
  });

  it('keeps the tables for line metrics and fonts, and knows nothing of shaping', () => {
    expect(byFunction.measureLineHeight({ font: 'Calibri', size: 1000 })).toBe(1220.703125);
    expect(byFunction.unknownFont({ font: 'Roboto' }, 'x')).toBe(true);
    expect(byFunction.unknownShaping('AV', { font: 'Lora', size: 11, kerning: 8 })).toBeUndefined();
    expect(byFunction.measureTextHeight('!', { font: 'Arial' })).toBeUndefined();
  });
});

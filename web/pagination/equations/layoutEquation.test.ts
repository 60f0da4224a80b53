// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { oracleFontFile } from '../../tests/oracleFonts';
import { parseXmlPart } from '../model/package';
import type { ReasonId } from '../reasons';
import { layoutEquation, type EquationOptions } from './layoutEquation';
import { readMathFonts } from './mathFont';

// A free face with a MATH table standing in for Cambria Math: the rules are checked, not Word's figures.
const [font] = readMathFonts(oracleFontFile('/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf', 'fonts-dejavu-extra'), 'Cambria Math');
const M = 'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
const root = (xml: string) => parseXmlPart(`<m:oMath ${M}>${xml}</m:oMath>`, 'eq.xml');
const r = (text: string, props = '') => `<m:r>${props ? `<m:rPr>${props}</m:rPr>` : ''}<m:t>${text}</m:t></m:r>`;
const e = (inner: string, tag = 'm:e') => `<${tag}>${inner}</${tag}>`;
const lay = (xml: string, options: Partial<EquationOptions> = {}) => layoutEquation(root(xml), font, { size: 12, display: false, ...options });
const advance = (ch: string, size = 12) => (font.advance(font.glyphOf(ch.codePointAt(0)!)) * size) / 1000;
const italic = (ch: string, size = 12) => (font.italic(font.glyphOf(ch.codePointAt(0)!)) * size) / 1000;

describe('the maths face', () => {
  it('reads the constants and maps characters as the font files give them', () => {
    expect(font.family).toBe('Cambria Math');
    expect(font.unitsPerEm).toBe(1000);
    expect(font.constants).toMatchObject({
      axisHeight: 275, fractionRuleThickness: 64, superscriptShiftUp: 381, subscriptShiftDown: 277, spaceAfterScript: 40,
      radicalDegreeBottomRaisePercent: 55, displayOperatorMinHeight: 1333, stackGapMin: 96, fractionNumeratorDisplayStyleShiftUp: 635,
    });
    expect(font.advance(font.glyphOf(0x210e))).toBe(664);
    expect(font.advance(font.glyphOf(0x1d465))).toBe(706);
  });

  it('offers taller forms of a root sign and a script form of a digit', () => {
    const root = font.glyphOf(0x221a);
    const variants = font.variants(root, true);
    expect(variants.length).toBeGreaterThan(1);
    expect(variants.map((v) => v.advance)).toEqual([...variants.map((v) => v.advance)].sort((a, b) => a - b));
    const two = font.glyphOf(0x32);
    expect(font.scriptForm(two, 2)).not.toBe(two);
  });
});

describe('laying an equation out', () => {
  const x = advance('𝑥');
  const medium = (4 / 18) * 12;
  const thick = (5 / 18) * 12;
  const cases: [string, string, Partial<EquationOptions>, (layout: ReturnType<typeof lay>) => void][] = [
    ['a Latin letter is drawn in its italic form, h from the letterlike symbols', r('h'), {}, (l) => {
      expect(l.width).toBeCloseTo(advance('ℎ') + italic('ℎ'), 6);
    }],
    ['a binary minus between letters takes medium spaces', r('x−y'), {}, (l) => {
      expect(l.width).toBeCloseTo(x + italic('𝑥') + 2 * medium + advance('−') + advance('𝑦') + italic('𝑦'), 6);
    }],
    ['a leading minus is unary and takes no space', r('−x'), {}, (l) => {
      expect(l.width).toBeCloseTo(advance('−') + x + italic('𝑥'), 6);
    }],
    ['a relation takes thick spaces', r('x=y'), {}, (l) => {
      expect(l.width).toBeCloseTo(x + italic('𝑥') + 2 * thick + advance('=') + advance('𝑦') + italic('𝑦'), 6);
    }],
    ['spaces between atoms of a script are left out below text level', `<m:sSup>${e(r('a'))}${e(r('x=y'), 'm:sup')}</m:sSup>`, {}, (l) => {
      const script = (ch: string) => (font.advance(font.scriptForm(font.glyphOf(ch.codePointAt(0)!), 2)) * 8.5) / 1000;
      expect(l.width).toBeLessThan(advance('𝑎') + script('𝑥') + script('=') + script('𝑦') + 3);
    }],
    ['a superscript at 12 points is set at 8.5 points, its own superscript at 7', `<m:sSup>${e(r('x'))}${e(`<m:sSup>${e(r('2'))}${e(r('2'), 'm:sup')}</m:sSup>`, 'm:sup')}</m:sSup>`, {}, (l) => {
      const two = font.glyphOf(0x32);
      const level2 = (font.advance(font.scriptForm(two, 2)) * 8.5) / 1000;
      const level3 = (font.advance(font.scriptForm(two, 3)) * 7) / 1000;
      const after = (40 * 12) / 1000 + (40 * 8.5) / 1000;
      expect(l.width).toBeCloseTo(x + italic('𝑥') + level2 + level3 + after, 6);
      expect(l.height).toBeGreaterThanOrEqual((381 * 12) / 1000);
    }],
    ['a displayed fraction is taller than the same fraction inline', `<m:f>${e(r('a'), 'm:num')}${e(r('b'), 'm:den')}</m:f>`, { display: true }, (l) => {
      const inline = lay(`<m:f>${e(r('a'), 'm:num')}${e(r('b'), 'm:den')}</m:f>`);
      expect(l.height).toBeGreaterThan(inline.height);
      expect(l.height).toBeGreaterThanOrEqual((635 * 12) / 1000);
    }],
    ['a root over a fraction takes a taller sign than a root over a letter', `<m:rad><m:radPr><m:degHide m:val="1"/></m:radPr><m:deg/>${e(`<m:f>${e(r('a'), 'm:num')}${e(r('b'), 'm:den')}</m:f>`)}</m:rad>`, { display: true }, (l) => {
      const plain = lay(`<m:rad><m:radPr><m:degHide m:val="1"/></m:radPr><m:deg/>${e(r('a'))}</m:rad>`, { display: true });
      expect(l.height + l.depth).toBeGreaterThan(plain.height + plain.depth);
      expect(l.reasons).toEqual([]);
    }],
    ['a displayed sum is at least the display operator height, limits under and over', `<m:nary><m:naryPr><m:chr m:val="∑"/></m:naryPr>${e(r('i'), 'm:sub')}${e(r('n'), 'm:sup')}${e(r('i'))}</m:nary>`, { display: true }, (l) => {
      expect(l.height + l.depth).toBeGreaterThan((1333 * 12) / 1000);
      expect(l.reasons).toEqual([]);
    }],
    ['brackets grow round a fraction, centred on the axis', `<m:d>${e(`<m:f>${e(r('a'), 'm:num')}${e(r('b'), 'm:den')}</m:f>`)}</m:d>`, { display: true }, (l) => {
      const fraction = lay(`<m:f>${e(r('a'), 'm:num')}${e(r('b'), 'm:den')}</m:f>`, { display: true });
      expect(l.height).toBeGreaterThanOrEqual(fraction.height - 0.01);
      expect(l.width).toBeGreaterThan(fraction.width + 2 * advance('('));
    }],
    ['a phantom with zero width keeps its height only', `<m:phant><m:phantPr><m:zeroWid m:val="1"/></m:phantPr>${e(r('X'))}</m:phant>`, {}, (l) => {
      expect(l.width).toBe(0);
      expect(l.height).toBeGreaterThan(5);
    }],
  ];
  it.each(cases)('%s', (_, xml, options, check) => check(lay(xml, options)));

  it.each<[string, string, ReasonId]>([
    ['a skewed fraction', `<m:f><m:fPr><m:type m:val="skw"/></m:fPr>${e(r('a'), 'm:num')}${e(r('b'), 'm:den')}</m:f>`, 'skewedLinearFraction'],
    ['normal text', r('x', '<m:nor/>'), 'equationNormalTextM'],
    ['an empty denominator', `<m:f>${e(r('a'), 'm:num')}<m:den/></m:f>`, 'partEquationNothing'],
    ['a sans-serif letter', r('x', '<m:scr m:val="sans-serif"/>'), 'equationAlphabetStyleWord'],
    ['a coloured run', `<m:r><w:rPr><w:color w:val="FF0000"/></w:rPr><m:t>x</m:t></m:r>`, 'equationTextFormattingOwn'],
    ['brackets that keep their size', `<m:d><m:dPr><m:grow m:val="0"/></m:dPr>${e(r('x'))}</m:d>`, 'bracketsDontGrowWhat'],
    ['an equation array with an ampersand in one row only', `<m:eqArr>${e(r('x&amp;=1'))}${e(r('y=2'))}</m:eqArr>`, 'equationArrayAmpersandSome'],
    ['a construct not followed', '<m:unknownThing/>', 'equationPartWordBuilds'],
  ])('names %s', (_, xml, id) => {
    expect(lay(xml).reasons).toContain(id);
  });
});

describe('math kerning and sizes between two', () => {
  // A few glyphs of the same face with math kerning added, made by fixtures/make-kerned-math.py.
  const [kerned] = readMathFonts(readFileSync(new URL('./fixtures/kerned-math.ttf', import.meta.url)), 'Cambria Math');
  const V = kerned.glyphOf(0x1d449);
  const two = kerned.scriptForm(kerned.glyphOf(0x32), 2);

  it.each<[string, number, 'topRight' | 'bottomLeft', number, number]>([
    ['below the correction height', V, 'topRight', 299, -40],
    ['at it and above', V, 'topRight', 300, -120],
    ['of a script glyph below its height', two, 'bottomLeft', -50, -10],
    ['of a script glyph above', two, 'bottomLeft', 150, -30],
    ['of a corner the font gives none', V, 'bottomLeft', 0, 0],
  ])('reads the kern %s', (_, glyph, corner, height, kern) => {
    expect(kerned.kern(glyph, corner, height)).toBe(kern);
  });

  it('kerns a superscript against its base at the height that keeps them further apart', () => {
    const sup = `<m:sSup>${e(r('V'))}${e(r('2'), 'm:sup')}</m:sSup>`;
    const withKerning = layoutEquation(root(sup), kerned, { size: 12, display: false });
    const without = layoutEquation(root(sup), { ...kerned, kern: () => 0 }, { size: 12, display: false });
    // The top of the base meets the script's upper band (−120 and −30); the script's bottom its lower one (−120 and −10).
    expect(without.width - withKerning.width).toBeCloseTo((120 * 12) / 1000 + (10 * 8.5) / 1000, 6);
  });

  describe('a root sign whose need lies close to the size of one of two variants', () => {
    const sqrt = font.glyphOf(0x221a);
    const x = font.glyphOf(0x1d465);
    const needed = font.height(x) + font.depth(x) + font.constants.radicalVerticalGap + font.constants.radicalRuleThickness;
    const radical = `<m:rad><m:radPr><m:degHide m:val="1"/></m:radPr><m:deg/>${e(r('x'))}</m:rad>`;
    it.each<[string, number, number, boolean]>([
      ['just above the smaller', needed - 2, needed + 200, true],
      ['just below the larger', needed - 200, needed + 2, true],
      ['midway between them', needed - 100, needed + 100, false],
    ])('%s', (_, smaller, larger, undecided) => {
      const variants = [{ glyph: sqrt, advance: smaller }, { glyph: sqrt, advance: larger }];
      const face = { ...font, variants: (glyph: number, vertical: boolean) => (glyph === sqrt ? variants : font.variants(glyph, vertical)) };
      const { reasons } = layoutEquation(root(radical), face, { size: 12, display: false });
      expect(reasons.includes('rootSignsSizeWords')).toBe(undecided);
    });
  });
});

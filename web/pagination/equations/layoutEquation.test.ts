// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { parseXmlPart } from '../model/package';
import type { ReasonId } from '../reasons';
import { layoutEquation, type EquationOptions } from './layoutEquation';
import { readMathFonts } from './mathFont';

// A free face with a MATH table standing in for Cambria Math: the rules are checked, not Word's figures.
const [font] = readMathFonts(readFileSync('/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf'), 'Cambria Math');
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

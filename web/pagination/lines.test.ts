// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { breakLines, nextStop, paragraphWidths, requestOf, type LineContext } from './lines';
import { FONT_TABLES } from './metrics/fontTables';
import { createTableMeasurer } from './metrics/tableMeasurer';
import type { InlineItem, Paragraph } from './model/content';
import type { ParagraphProperties, RunProperties } from './model/properties';

const measurer = createTableMeasurer(FONT_TABLES);
const TIMES: RunProperties = { font: 'Times New Roman', size: 12 };
const ctx: LineContext = { fieldText: () => '', defaultTabStop: 36 };
const text = (t: string, run: RunProperties = TIMES): InlineItem => ({
  kind: 'text', text: t, slot: 'ascii', font: run.font ?? 'Times New Roman', size: run.size ?? 10, lineSize: run.size ?? 10, bold: false, italic: false, run,
});
const paragraph = (content: InlineItem[], properties: ParagraphProperties = {}): Paragraph => ({ kind: 'paragraph', section: 0, properties, mark: TIMES, content });
const width = (t: string) => measurer.measureWidth(t, { font: 'Times New Roman', size: 12 });
const lineTexts = (p: Paragraph, room: number, context = ctx) => breakLines(p, room, measurer, context).map((l) => l.text);

describe('kerning asked of the fonts', () => {
  it.each([
    ['a threshold kerns from that size', { kerning: 8 }, 8],
    ['a threshold of 0 is kerning turned off', { kerning: 0 }, undefined],
    ['no threshold is no kerning', {}, undefined],
  ] as const)('%s', (_, run, kerning) => {
    expect(requestOf({ ...TIMES, ...run }).kerning).toBe(kerning);
  });
});

describe('tab stops', () => {
  it.each([[40, 72], [71.995, 108], [72, 108], [0, 36]])('a tab at %s points goes to %s', (position, stop) => {
    expect(nextStop(position, [], 36).position).toBe(stop);
  });

  it('takes the paragraph\'s own stop, and the hanging indent on the first line', () => {
    expect(nextStop(10, [{ position: 50, alignment: 'right' }], 36)).toEqual({ position: 50, alignment: 'right' });
    expect(nextStop(60, [{ position: 50, alignment: 'right' }], 36)).toEqual({ position: 72, alignment: 'left' });
    expect(nextStop(5, [], 36, 18).position).toBe(18);
  });

  it('right-aligns the text after a right stop at the stop', () => {
    const p = paragraph([text('Capitolo'), { kind: 'tab', run: TIMES }, text('12')], { tabs: [{ position: 400, alignment: 'right' }] });
    const [line] = breakLines(p, 400, measurer, ctx);
    expect(line.textWidth).toBeCloseTo(400, 6);
  });

  it.each([
    ['right', ['Capitolo\t12']],
    ['center', ['Capitolo\t12']],
    ['left', ['Capitolo\t', '12']],
  ] as const)('a %s stop past the line end stays on the line of the text before it', (alignment, texts) => {
    const p = paragraph([text('Capitolo'), { kind: 'tab', run: TIMES }, text('12')], { tabs: [{ position: 400.05, alignment }] });
    const lines = breakLines(p, 400, measurer, ctx);
    expect(lines.map((l) => l.text)).toEqual(texts);
    expect(lines[0].textWidth).toBeCloseTo(400, 6);
  });

  it('breaks before a stop past the line end when the text already reaches the end', () => {
    const p = paragraph([text('Capitolo'), { kind: 'tab', run: TIMES }, text('12')], { tabs: [{ position: 400, alignment: 'right' }] });
    expect(lineTexts(p, width('Capitolo'))).toEqual(['Capitolo', '\t12']);
  });
});

describe('breaking lines', () => {
  const words = 'alpha beta gamma';
  it('keeps a word of exactly the remaining width, within 0.01 point, and spaces hang past the end', () => {
    const exact = width('alpha beta');
    expect(lineTexts(paragraph([text(words)]), exact + 0.009)).toEqual(['alpha beta ', 'gamma']);
    expect(lineTexts(paragraph([text(words)]), exact - 0.02)).toEqual(['alpha ', 'beta ', 'gamma']);
  });

  it('breaks a word longer than the line between characters', () => {
    const lines = lineTexts(paragraph([text('precipitevolissimevolmente')]), width('precipitevo') + 0.5);
    expect(lines.join('')).toBe('precipitevolissimevolmente');
    expect(lines[0]).toBe('precipitevo');
  });

  it('splits at a soft hyphen whose first part fits with its hyphen', () => {
    const lines = lineTexts(paragraph([text('una preci\u00adpitazione')]), width('una preci-') + 0.5);
    expect(lines).toEqual(['una preci', 'pitazione']);
  });

  it('breaks after a hyphen but not before a full stop Japanese keeps with the text before', () => {
    expect(lineTexts(paragraph([text('socio-economico')]), width('economico') + 1)).toEqual(['socio-', 'economico']);
    const japanese: RunProperties = { ...TIMES, language: 'ja-JP' };
    const p = paragraph([text('日本語。', japanese)]);
    const lines = breakLines(p, measurer.measureWidth('日本語', { font: 'Times New Roman', size: 12 }) + 0.5, measurer, ctx);
    expect(lines.map((l) => l.text)).toEqual(['日本', '語。']);
  });

  it('ends a line at a page break and carries the markers of the words they stand before', () => {
    const p = paragraph([text('uno '), { kind: 'bookmark', name: '_Toc1' }, text('due'), { kind: 'break', type: 'page', run: TIMES }, text('tre')]);
    const lines = breakLines(p, 500, measurer, ctx);
    expect(lines.map((l) => [l.text, l.markers, l.breakAfter])).toEqual([['uno due', ['_Toc1'], 'page'], ['tre', [], undefined]]);
  });

  describe('squeezing a justified line', () => {
    const p = (alignment: ParagraphProperties['alignment']) => paragraph([text('aa bb cc dd ee ff')], { alignment });
    const natural = width('aa bb cc dd ee ff');
    const spaces = 5 * width(' ');
    it.each([
      ['a small overflow stays', 'justified', natural - 0.1 * spaces, 1],
      ['an overflow past a quarter of the spaces moves', 'justified', natural - 0.3 * spaces, 2],
      ['a left-aligned paragraph never squeezes', 'left', natural - 0.1 * spaces, 2],
    ] as const)('%s', (_, alignment, room, count) => {
      expect(breakLines(p(alignment), room, measurer, ctx)).toHaveLength(count);
    });
  });
});

describe('line heights', () => {
  it.each<[string, ParagraphProperties, number | undefined, number, number | undefined]>([
    ['single spacing', {}, undefined, 13.8, undefined],
    ['multiple 1.5: 13.80 + 6.90 below the text', { lineSpacing: { rule: 'multiple', multiple: 1.5 } }, undefined, 20.7, 6.9],
    ['exactly 10 points', { lineSpacing: { rule: 'exact', height: 10 } }, undefined, 10, undefined],
    ['at least 20 points', { lineSpacing: { rule: 'atLeast', height: 20 } }, undefined, 20, undefined],
    ['an 18-point grid: 2.1 below the text', {}, 18, 18, 2.1],
  ])('%s', (_, properties, linePitch, height, below) => {
    const [line] = breakLines(paragraph([text('Tesi')], properties), 400, measurer, { ...ctx, linePitch });
    expect(line.height).toBeCloseTo(height, 2);
    if (below === undefined) expect(line.spacingBelow).toBeUndefined();
    else expect(line.spacingBelow).toBeCloseTo(below, 2);
  });

  it('measures an empty paragraph in its mark\'s font', () => {
    expect(breakLines(paragraph([]), 400, measurer, ctx)[0].height).toBeCloseTo(13.8, 2);
  });

  it('refuses a room that is not a finite width', () => {
    expect(() => breakLines(paragraph([text('x')]), Number.NaN, measurer, ctx)).toThrow();
  });
});

describe('caching and widths', () => {
  it('reuses the lines of a paragraph for the same room, but not those of a paragraph with fields', () => {
    const plain = paragraph([text('uno due')]);
    expect(breakLines(plain, 300, measurer, ctx)).toBe(breakLines(plain, 300, measurer, ctx));
    let shown = '9';
    const withField = paragraph([text('pagina '), { kind: 'field', type: 'PAGE', index: 1, run: TIMES }]);
    const fieldCtx = { ...ctx, fieldText: () => shown };
    const first = breakLines(withField, 300, measurer, fieldCtx)[0];
    shown = '10';
    const second = breakLines(withField, 300, measurer, fieldCtx)[0];
    expect(second.textWidth).toBeGreaterThan(first.textWidth);
    expect(second.markers).toEqual(['field 1']);
  });

  it('gives the widest word as the smallest width and the whole text as the largest', () => {
    const widths = paragraphWidths(paragraph([text('a breve lunghissima')], { indentLeft: 10 }), measurer, ctx);
    expect(widths.min).toBeCloseTo(width('lunghissima') + 10, 6);
    expect(widths.max).toBeCloseTo(width('a breve lunghissima') + 10, 6);
  });

  it('records a font it has no widths for', () => {
    const [line] = breakLines(paragraph([text('x', { font: 'Nessuna Font', size: 12 })]), 300, measurer, ctx);
    expect(line.reasons).toContain('fontNotWidthTables');
  });
});

describe('tabs, right-to-left spaces and grids', () => {
  const tab: InlineItem = { kind: 'tab', run: TIMES };
  const reasonsOf = (p: Paragraph, room: number, context = ctx) => breakLines(p, room, measurer, context).flatMap((l) => l.reasons);

  it('takes a left tab on to the next line with the word that does not fit after it', () => {
    expect(lineTexts(paragraph([text('uno due tre'), tab, text('lunghissima')]), 100)).toEqual(['uno due tre', '\tlunghissima']);
  });

  it.each<[string, InlineItem[], ParagraphProperties, Partial<LineContext>, string]>([
    ['a stop past the end in a paragraph indented past the margin', [text('uno'), tab, text('x')], { indentRight: -20, tabs: [{ position: 200, alignment: 'left' }] }, {}, 'tabStopPastEnd'],
    ['a decimal stop past the end with a right indent', [tab, text('3.5')], { indentRight: 10, tabs: [{ position: 200, alignment: 'decimal' }] }, {}, 'decimalTabStopPast'],
    ['a left stop past the end starting a line of a hanging paragraph', [text('a'), { kind: 'break', type: 'line', run: TIMES }, tab, text('b')], { indentLeft: 18, firstLineIndent: -18, tabs: [{ position: 500, alignment: 'left' }] }, {}, 'leftTabStopPast'],
    ['a decimal stop in a document whose decimal symbol is a comma', [tab, text('3,5')], { tabs: [{ position: 60, alignment: 'decimal' }] }, { decimalSymbol: ',' }, 'decimalTabStopDocument'],
    ['decimal text that runs past the line end', [tab, text('123456789.5')], { tabs: [{ position: 95, alignment: 'decimal' }] }, {}, 'textDecimalTabStop'],
    ['a right tab on a grid that snaps to characters', [tab, text('7')], { tabs: [{ position: 60, alignment: 'right' }] }, { characterGrid: { space: 0, pitch: 10.5 } }, 'tabGridSnapsCharacters'],
  ])('names %s', (_, content, properties, context, id) => {
    expect(reasonsOf(paragraph(content, properties), 100, { ...ctx, ...context })).toContain(id);
  });

  it('keeps a space between right-to-left words on the line of the word before it', () => {
    const hebrew = 'ab שלום עולם';
    const room = width('ab שלום') + 0.005;
    expect(lineTexts(paragraph([text(hebrew)]), room)).toEqual(['ab ', 'שלום ', 'עולם']);
    expect(lineTexts(paragraph([text('ab word more')]), width('ab word') + 0.005)).toEqual(['ab word ', 'more']);
    expect(lineTexts(paragraph([text(hebrew)], { rightToLeft: true }), room)).toEqual(['ab שלום ', 'עולם']);
  });

  it('adds a grid of characters\' space after every character that snaps to it', () => {
    const grid = { ...ctx, characterGrid: { space: 2 } };
    expect(breakLines(paragraph([text('abc')]), 400, measurer, grid)[0].textWidth).toBeCloseTo(width('abc') + 6, 6);
    expect(breakLines(paragraph([text('abc', { ...TIMES, snapToGrid: false })]), 400, measurer, grid)[0].textWidth).toBeCloseTo(width('abc'), 6);
  });

  it('fills whole cells on a grid that snaps to characters, and rounds indents to cells', () => {
    const snapping = { ...ctx, characterGrid: { space: 0, pitch: 10.5 } };
    const [line] = breakLines(paragraph([text('日本abc')]), 400, measurer, snapping);
    const cells = line.textWidth / 10.5;
    expect(Math.abs(cells - Math.round(cells))).toBeLessThan(1e-6);
    expect(breakLines(paragraph([text('x')], { indentLeft: 21 }), 400, measurer, snapping)[0]).toMatchObject({ start: 21, reasons: [] });
    expect(breakLines(paragraph([text('x')], { indentLeft: 5 }), 400, measurer, snapping)[0]).toMatchObject({ start: 10.5, reasons: ['indentPartCharacterCharacter'] });
  });

  describe('spacing between East Asian and Latin text in Word 2003\'s layout', () => {
    const natural = (t: string) => breakLines(paragraph([text(t)]), 400, measurer, ctx)[0].textWidth;
    const fe = { ...ctx, feLayout: true, averageWidth: () => 5 };
    it.each<[string, string, ParagraphProperties, Partial<LineContext>, number, string | undefined]>([
      ['half an average character after the last ideograph before Latin letters', '日本abc', {}, {}, 2.5, undefined],
      ['none when the paragraph turns it off for letters', '日本abc', { autoSpaceDE: false }, {}, 0, undefined],
      ['half after a digit before an ideograph', '3日', {}, {}, 2.5, undefined],
      ['a reason where the font\'s average width is not known', '日a', {}, { averageWidth: () => undefined }, 0, 'eastAsianTextBesideLatin'],
      ['a reason beside letters of another script', '日Δ', {}, {}, 0, 'eastAsianTextBeside'],
    ])('%s', (_, t, properties, context, added, id) => {
      const [line] = breakLines(paragraph([text(t)], properties), 400, measurer, { ...fe, ...context });
      expect(line.textWidth).toBeCloseTo(natural(t) + added, 6);
      expect(line.reasons).toEqual(id ? expect.arrayContaining([id]) : expect.not.arrayContaining(['eastAsianTextBeside', 'eastAsianTextBesideLatin']));
    });
  });
});

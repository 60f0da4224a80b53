// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { LineContext } from './lines';
import { FONT_TABLES } from './metrics/fontTables';
import { createTableMeasurer } from './metrics/tableMeasurer';
import type { Paragraph, Table } from './model/content';
import { parseXmlPart } from './model/package';
import type { ReasonId } from './reasons';
import { readStyles } from './model/styles';
import { fitColumns, readLook, readTable, sizeTable, textInset, winningBorder } from './tables';
import { childNamed, childrenNamed } from './xmlTree';

const measurer = createTableMeasurer(FONT_TABLES);
const ctx: LineContext = { fieldText: () => '', defaultTabStop: 36 };
const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
const words = (text: string): Paragraph => ({
  kind: 'paragraph', section: 0, properties: {}, mark: { size: 12 },
  content: [{ kind: 'text', text, slot: 'ascii', font: 'Times New Roman', size: 12, lineSize: 12, bold: false, italic: false, run: { size: 12 } }],
});

/** A table block over its XML, each cell holding the given text. */
function table(xml: string, texts: string[][]): Table {
  const element = parseXmlPart(`<w:tbl ${W}>${xml}</w:tbl>`, 'table.xml');
  return {
    kind: 'table', section: 0, element,
    grid: childrenNamed(childNamed(element, 'w:tblGrid'), 'w:gridCol').map((c) => Number(c.attributes?.['w:w']) / 20),
    rows: childrenNamed(element, 'w:tr').map((tr, r) => ({
      header: false, cantSplit: !!childNamed(childNamed(tr, 'w:trPr'), 'w:cantSplit'),
      cells: childrenNamed(tr, 'w:tc').map((tc, c) => ({ gridSpan: 1, blocks: [words(texts[r][c])], element: tc })),
    })),
  };
}

describe('table borders and margins', () => {
  it('lets the heavier of two meeting borders win: a 6-point single over a 1.5-point double', () => {
    const single = { style: 'single', width: 6, size: 6 };
    expect(winningBorder({ style: 'double', width: 4.5, size: 1.5 }, single)).toBe(single);
    const thick = { style: 'thick', width: 0.5, size: 0.5 };
    expect(winningBorder({ style: 'single', width: 1, size: 1 }, thick)).toBe(thick);
    const later = { style: 'dashed', width: 1, size: 1 };
    expect(winningBorder({ style: 'dotted', width: 1, size: 1 }, later)).toBe(later);
  });

  it.each([[2, 6, 3], [5, 6, 5], [0, 0, 0]])('insets text with a %s-point margin beside a %s-point border by %s', (margin, border, inset) => {
    expect(textInset(margin, border ? { style: 'single', width: border, size: border } : undefined)).toBe(inset);
  });

  it('reads tblLook 04A0 as first row, first column and row bands', () => {
    const look = readLook(parseXmlPart(`<w:tblLook ${W} w:val="04A0"/>`, 'look.xml'));
    expect(look).toEqual({ firstRow: true, lastRow: false, firstColumn: true, lastColumn: false, rowBands: true, columnBands: false });
  });

  it('resolves the borders where cells meet and names a style at a width it does not follow', () => {
    const model = readTable(table(`<w:tblPr><w:tblBorders><w:insideV w:val="single" w:sz="8"/></w:tblBorders></w:tblPr>
      <w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>
      <w:tr><w:tc><w:tcPr><w:tcBorders><w:right w:val="double" w:sz="48"/></w:tcBorders></w:tcPr></w:tc><w:tc><w:tcPr><w:tcBorders><w:left w:val="threeDEmboss" w:sz="5"/></w:tcBorders></w:tcPr></w:tc></w:tr>`, [['a', 'b']]));
    expect(model.rows[0].cells[0].borders.right).toEqual({ style: 'double', width: 18, size: 6 });
    expect(model.reasons).toContain('tableBorderStyleNot');
  });
});

describe('sizing tables', () => {
  it.each<[string, number[], number[], number, number[], ReasonId | undefined]>([
    ['widths that fit stay', [100, 100], [10, 10], 300, [100, 100], undefined],
    ['an autofit table too wide shrinks in proportion to what each column has above its smallest', [300, 100], [50, 50], 200, [50 + 250 * 100 / 300, 50 + 50 * 100 / 300], undefined],
    ['smallest widths that exceed the target are taken as they are', [80, 80], [80, 80], 100, [80, 80], 'wordLongerTableCan'],
    ['smallest widths equal to their widths never divide by nothing', [80, 80], [80, 80], 150, [80, 80], 'wordLongerTableCan'],
  ])('%s', (_, widths, mins, room, expected, reason) => {
    const reasons = new Set<ReasonId>();
    const fitted = fitColumns(widths, mins, room, reasons);
    fitted.forEach((w, i) => expect(w).toBeCloseTo(expected[i], 6));
    expect([...reasons]).toEqual(reason ? [reason] : []);
  });

  it('gives the QR appendix\'s three borderless 33 % cells a third of the width each', () => {
    const cell = '<w:tc><w:tcPr><w:tcW w:w="1650" w:type="pct"/></w:tcPr></w:tc>';
    const qr = readTable(table(`<w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders><w:top w:val="nil"/></w:tblBorders></w:tblPr>
      <w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>
      <w:tr><w:trPr><w:cantSplit/></w:trPr>${cell}${cell}${cell}</w:tr>`, [['QR 1', 'QR 2', 'QR 3']]));
    const sized = sizeTable(qr, 450, measurer, ctx);
    sized.columns.forEach((w) => expect(w).toBeCloseTo(150, 6));
    expect(sized.cellWidths[0][0]).toBeCloseTo(150 - 10.8, 6);
    expect(qr.rows[0].cantSplit).toBe(true);
    expect(sizeTable(qr, 450, measurer, ctx)).toBe(sized);
  });

  it('sizes an autofit table without widths to its text', () => {
    const model = readTable(table('<w:tblGrid><w:gridCol w:w="0"/><w:gridCol w:w="0"/></w:tblGrid><w:tr><w:tc/><w:tc/></w:tr>', [['corto', 'un testo un poco più lungo']]));
    const sized = sizeTable(model, 450, measurer, ctx);
    expect(sized.columns[1]).toBeGreaterThan(sized.columns[0]);
    expect(sized.width).toBeLessThan(450);
  });

  it('refuses a table of no columns or an available width that is not finite', () => {
    const empty = readTable(table('<w:tblGrid/>', []));
    expect(() => sizeTable(empty, 450, measurer, ctx)).toThrow();
    expect(() => sizeTable(readTable(table('<w:tblGrid><w:gridCol w:w="100"/></w:tblGrid><w:tr><w:tc/></w:tr>', [['x']])), Number.POSITIVE_INFINITY, measurer, ctx)).toThrow();
  });
});

describe('table styles and their conditional formats', () => {
  const styles = readStyles(parseXmlPart(`<w:styles ${W}>
    <w:style w:type="table" w:styleId="Base"><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="8"/><w:insideH w:val="single" w:sz="4"/></w:tblBorders>
      <w:tblCellMar><w:left w:w="60" w:type="dxa"/><w:right w:w="60" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>
    <w:style w:type="table" w:styleId="Grid"><w:basedOn w:val="Base"/><w:tblPr><w:tblStyleRowBandSize w:val="1"/><w:tblCellMar><w:left w:w="100" w:type="dxa"/></w:tblCellMar></w:tblPr>
      <w:tblStylePr w:type="firstRow"><w:trPr><w:cantSplit/></w:trPr><w:tcPr><w:tcBorders><w:bottom w:val="double" w:sz="12"/><w:insideV w:val="single" w:sz="16"/></w:tcBorders></w:tcPr></w:tblStylePr>
      <w:tblStylePr w:type="band1Horz"><w:tcPr><w:tcMar><w:top w:w="40" w:type="dxa"/></w:tcMar></w:tcPr></w:tblStylePr>
      <w:tblStylePr w:type="band2Horz"><w:trPr><w:trHeight w:val="600" w:hRule="exact"/></w:trPr></w:tblStylePr>
    </w:style>
    <w:style w:type="table" w:styleId="Bold"><w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>
  </w:styles>`, 'styles.xml'), { headings: 'Calibri', body: 'Calibri' });
  const grid = '<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>';
  const rows = (n: number, look = '') => `<w:tblPr>${look}</w:tblPr>${grid}${'<w:tr><w:tc/><w:tc/></w:tr>'.repeat(n)}`;
  const styled = (style: string, xml: string, n: number) => ({ ...table(xml, Array.from({ length: n }, () => ['a', 'b'])), style });

  it('merges the style chain under the table\'s own formatting, side by side', () => {
    const model = readTable(styled('Grid', rows(2).replace('<w:tblPr>', '<w:tblPr><w:tblCellMar><w:right w:w="20" w:type="dxa"/></w:tblCellMar>'), 2), styles);
    expect(model.rows[0].cells[0].margins).toEqual({ top: 0, bottom: 0, left: 5, right: 1 });
    expect(model.rows[0].cells[0].borders.top).toEqual({ style: 'single', width: 1, size: 1 });
    expect(model.reasons).toEqual([]);
  });

  it('gives the first row its format and counts row bands after it', () => {
    const model = readTable(styled('Grid', rows(4), 4), styles);
    const [first, band1, band2, band1Again] = model.rows;
    expect(first.cantSplit).toBe(true);
    // The first row's bottom border wins against the style's inside border where the two meet.
    expect(first.cells[0].borders.bottom).toEqual({ style: 'double', width: 4.5, size: 1.5 });
    expect(band1.cells[0].borders.top).toEqual({ style: 'double', width: 4.5, size: 1.5 });
    // Its insideV reaches only the edge between its cells.
    expect(first.cells[0].borders.right?.size).toBe(2);
    expect(first.cells[0].borders.left).toBeUndefined();
    expect([band1, band2, band1Again].map((r) => r.cells[0].margins.top)).toEqual([2, 0, 2]);
    expect([band1, band2, band1Again].map((r) => r.height)).toEqual([undefined, { value: 30, rule: 'exact' }, undefined]);
  });

  it.each([
    ['a look without the first row bands from the first row', '<w:tblLook w:val="0000" w:firstRow="0" w:noHBand="0"/>', [2, 0, 2]],
    ['a look without row bands gives none', '<w:tblLook w:val="0220"/>', [0, 0, 0]],
  ])('%s', (_, look, tops) => {
    const model = readTable(styled('Grid', rows(3, look), 3), styles);
    expect(model.rows.map((r) => r.cells[0].margins.top)).toEqual(tops);
  });

  it('names a style that formats the text of some cells', () => {
    expect(readTable(styled('Bold', rows(1), 1), styles).reasons).toEqual(['tableStylesFormattingSome']);
  });

  it('adds cell spacing around every cell to the width of the table', () => {
    const spaced = readTable(table(`<w:tblPr><w:tblCellSpacing w:w="40" w:type="dxa"/></w:tblPr>${grid}<w:tr><w:tc/><w:tc/></w:tr>`, [['a', 'b']]));
    expect(spaced.cellSpacing).toBe(2);
    const sized = sizeTable(spaced, 450, measurer, ctx);
    expect(sized.width).toBeCloseTo(sized.columns[0] + sized.columns[1] + 2 * (2 * 2 + 2), 6);
    expect(readTable(table(`<w:tblPr><w:tblCellSpacing w:w="5" w:type="pct"/></w:tblPr>${grid}<w:tr><w:tc/><w:tc/></w:tr>`, [['a', 'b']])).reasons).toContain('spaceBetweenTableRows');
  });
});

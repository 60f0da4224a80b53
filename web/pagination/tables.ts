// Tables as the page layout places them: cell margins, borders (with Word's conflict rule), row
// rules, and the column widths Word gives fixed and autofit tables, sized per available width.
import { paragraphWidths, type LineContext } from './lines';
import type { Measurer } from './metrics/measurer';
import type { Block, Table, TableCell } from './model/content';
import type { StyleTable } from './model/styles';
import { styleChain } from './model/styles';
import type { ReasonId } from './reasons';
import { attributeOf, childNamed, childrenNamed, contentOf, type XmlElement } from './xmlTree';

export interface TableBorder {
  style: string;
  /** drawn width, points, spacing left out */
  width: number;
  /** the width it is given (`w:sz`), points, which its weight counts */
  size: number;
}

export interface CellModel {
  column: number;
  span: number;
  /** its own width (`w:tcW`) in points, or a share of the table */
  ownWidth?: number;
  ownShare?: number;
  blocks: Block[];
  margins: { top: number; bottom: number; left: number; right: number };
  borders: { top?: TableBorder; bottom?: TableBorder; left?: TableBorder; right?: TableBorder };
  verticalMerge?: 'restart' | 'continue';
  noWrap: boolean;
}

export interface RowModel {
  cells: CellModel[];
  height?: { value: number; rule: 'exact' | 'atLeast' };
  header: boolean;
  cantSplit: boolean;
}

export interface TableModel {
  type: 'table';
  rows: RowModel[];
  grid: number[];
  fixed: boolean;
  width?: number;
  share?: number;
  indent: number;
  cellSpacing: number;
  look: TableLook;
  reasons: ReasonId[];
  source: Table;
  /** the style table its nested tables are read with */
  styles?: StyleTable;
}

export interface TableLook {
  firstRow: boolean;
  lastRow: boolean;
  firstColumn: boolean;
  lastColumn: boolean;
  rowBands: boolean;
  columnBands: boolean;
}

// Word's table style gives every table 5.4 points left and right unless a style or the table says otherwise.
const DEFAULT_MARGINS = { top: 0, bottom: 0, left: 5.4, right: 5.4 };
const SINGLE = new Set(['single', 'thick', 'dotted', 'dashed', 'dotDash', 'dotDotDash', 'dashSmallGap', 'outset', 'inset']);
const THREE_D: Record<string, number> = { 0.25: 1.75, 0.5: 2, 0.75: 2.25, 1: 2.5, 1.5: 3, 2.25: 3.75, 3: 6, 4.5: 7.5, 6: 9 };
const STYLE_NUMBERS: Record<string, number> = {
  single: 1, thick: 2, double: 3, dotted: 1, dashed: 1, dotDash: 8, dotDotDash: 9, triple: 10, thinThickSmallGap: 11,
  thickThinSmallGap: 12, thinThickThinSmallGap: 13, thinThickMediumGap: 14, thickThinMediumGap: 15, thinThickThinMediumGap: 16,
  thinThickLargeGap: 17, thickThinLargeGap: 18, thinThickThinLargeGap: 19, wave: 20, doubleWave: 21, dashSmallGap: 22,
  dashDotStroked: 23, threeDEmboss: 24, threeDEngrave: 25, outset: 26, inset: 27,
};
const PRECEDENCE = ['single', 'thick', 'double', 'dotted', 'dashed', 'dotDash', 'dotDotDash', 'triple', 'thinThickSmallGap',
  'thickThinSmallGap', 'thinThickThinSmallGap', 'thinThickMediumGap', 'thickThinMediumGap', 'thinThickThinMediumGap',
  'thinThickLargeGap', 'thickThinLargeGap', 'thinThickThinLargeGap', 'wave', 'doubleWave', 'dashSmallGap', 'dashDotStroked',
  'threeDEmboss', 'threeDEngrave', 'outset', 'inset'];

/** The drawn width of a border style at a width (points); undefined for a width the style is not followed at. */
export function borderWidth(style: string, width: number): number | undefined {
  if (SINGLE.has(style)) return width;
  switch (style) {
    case 'double': return 3 * width;
    case 'triple': return 5 * width;
    case 'thinThickSmallGap': case 'thickThinSmallGap': return width + 1.5;
    case 'thinThickThinSmallGap': return width + 3;
    case 'thinThickMediumGap': case 'thickThinMediumGap': return 2 * width;
    case 'thinThickThinMediumGap': return 3 * width;
    case 'thinThickLargeGap': case 'thickThinLargeGap': return width + 2.25;
    case 'thinThickThinLargeGap': return 2 * width + 3;
    case 'doubleWave': return 5.25;
    case 'dashDotStroked': return 3;
    case 'wave': return width === 1.5 ? 3.75 : 3;
    case 'threeDEmboss': case 'threeDEngrave': return THREE_D[width];
    default: return width <= 31 ? width : undefined;
  }
}

const weight = (border: TableBorder) => (STYLE_NUMBERS[border.style] ?? 1) * border.size * 8;

/** Where two cells' borders meet: the heavier wins, at equal weight the style later in Word's list. */
export function winningBorder(a: TableBorder | undefined, b: TableBorder | undefined): TableBorder | undefined {
  if (!a) return b;
  if (!b) return a;
  if (weight(a) !== weight(b)) return weight(a) > weight(b) ? a : b;
  return PRECEDENCE.indexOf(b.style) > PRECEDENCE.indexOf(a.style) ? b : a;
}

/** A cell's text stands in from its edge by its margin, or by half the border when that is more. */
export const textInset = (margin: number, border: TableBorder | undefined) => Math.max(margin, (border?.width ?? 0) / 2);

/** Decodes `w:tblLook`: the hexadecimal bits, overridden by the named attributes. */
export function readLook(look: XmlElement | undefined): TableLook {
  const value = attributeOf(look, 'w:val');
  const bits = value === undefined ? 0x04a0 : parseInt(value, 16) || 0;
  const flag = (name: string, bit: number) => {
    const given = attributeOf(look, name);
    return given === undefined ? (bits & bit) !== 0 : given === '1' || given === 'true' || given === 'on';
  };
  return {
    firstRow: flag('w:firstRow', 0x20),
    lastRow: flag('w:lastRow', 0x40),
    firstColumn: flag('w:firstColumn', 0x80),
    lastColumn: flag('w:lastColumn', 0x100),
    rowBands: !flag('w:noHBand', 0x200),
    columnBands: !flag('w:noVBand', 0x400),
  };
}

const twips = (element: XmlElement | undefined, name = 'w:w') => {
  const value = Number(attributeOf(element, name));
  return Number.isFinite(value) ? value / 20 : undefined;
};

type BorderSide = 'top' | 'bottom' | 'left' | 'right' | 'insideH' | 'insideV';
type BorderSet = Partial<Record<BorderSide, TableBorder>>;
const SIDE_NAMES: Record<BorderSide, string[]> = {
  top: ['w:top'], bottom: ['w:bottom'], left: ['w:start', 'w:left'], right: ['w:end', 'w:right'], insideH: ['w:insideH'], insideV: ['w:insideV'],
};

/** Borders of layered containers, the later layer winning side by side; "nil" and "none" clear a side. */
function readBorders(layers: (XmlElement | undefined)[], reasons: Set<ReasonId>): BorderSet {
  const result: BorderSet = {};
  for (const container of layers) {
    for (const side of Object.keys(SIDE_NAMES) as BorderSide[]) {
      const element = SIDE_NAMES[side].map((n) => childNamed(container, n)).find(Boolean);
      if (!element) continue;
      const style = attributeOf(element, 'w:val') ?? 'none';
      const size = Number(attributeOf(element, 'w:sz') ?? 0) / 8;
      if (style === 'nil' || style === 'none' || !(size > 0)) {
        delete result[side];
        continue;
      }
      const width = borderWidth(style, size);
      if (width === undefined) reasons.add('tableBorderStyleNot');
      result[side] = { style, width: width ?? size, size };
    }
  }
  return result;
}

function readMargins(layers: (XmlElement | undefined)[], base: CellModel['margins']): CellModel['margins'] {
  const margins = { ...base };
  for (const container of layers) {
    const side = (...names: string[]) => twips(names.map((n) => childNamed(container, n)).find(Boolean));
    margins.top = side('w:top') ?? margins.top;
    margins.bottom = side('w:bottom') ?? margins.bottom;
    margins.left = side('w:start', 'w:left') ?? margins.left;
    margins.right = side('w:end', 'w:right') ?? margins.right;
  }
  return margins;
}

function share(element: XmlElement | undefined): number | undefined {
  if (attributeOf(element, 'w:type') !== 'pct') return undefined;
  const raw = attributeOf(element, 'w:w') ?? '0';
  return raw.endsWith('%') ? Number(raw.slice(0, -1)) / 100 : Number(raw) / 5000;
}

/** The conditional formats in the order later ones win. */
const CONDITIONS = ['band1Horz', 'band2Horz', 'band1Vert', 'band2Vert', 'firstCol', 'lastCol', 'firstRow', 'lastRow', 'neCell', 'nwCell', 'seCell', 'swCell'] as const;
type Condition = (typeof CONDITIONS)[number];
const ROW_CONDITIONS = new Set<Condition>(['band1Horz', 'band2Horz', 'firstRow', 'lastRow']);
const COLUMN_CONDITIONS = new Set<Condition>(['band1Vert', 'band2Vert', 'firstCol', 'lastCol']);
// What a conditional format or a table style may set that the layout follows; shading and colours change no place.
const FOLLOWED_CELL = new Set(['w:tcBorders', 'w:tcMar', 'w:shd', 'w:tcW', 'w:vAlign']);
const FOLLOWED_ROW = new Set(['w:trHeight', 'w:cantSplit', 'w:tblHeader', 'w:jc']);
const LAYOUT_FORMATTING = new Set(['w:pPr', 'w:rPr']);

interface TableStyle {
  tblPrs: XmlElement[];
  tcPrs: XmlElement[];
  trPrs: XmlElement[];
  conditions: Map<Condition, XmlElement[]>;
  rowBand: number;
  columnBand: number;
}

/** A table's style chain, root first: its table, row and cell properties and its conditional formats. */
function readTableStyle(styles: StyleTable | undefined, id: string | undefined, reasons: Set<ReasonId>): TableStyle | undefined {
  if (!styles) return undefined;
  const chain = styleChain(styles, id ?? styles.defaultTableStyle).filter((s) => s.table).reverse();
  if (!chain.length) return undefined;
  const style: TableStyle = { tblPrs: [], tcPrs: [], trPrs: [], conditions: new Map(), rowBand: 1, columnBand: 1 };
  const followed = (element: XmlElement | undefined, names: Set<string>) => {
    if (element && contentOf(element).some((c) => !names.has(c.name))) reasons.add('tableStylesFormattingSome');
  };
  for (const { table } of chain) {
    const tblPr = childNamed(table, 'w:tblPr');
    if (tblPr) style.tblPrs.push(tblPr);
    const band = (name: string) => Number(attributeOf(childNamed(tblPr, name), 'w:val'));
    if (band('w:tblStyleRowBandSize') > 0) style.rowBand = band('w:tblStyleRowBandSize');
    if (band('w:tblStyleColBandSize') > 0) style.columnBand = band('w:tblStyleColBandSize');
    const tcPr = childNamed(table, 'w:tcPr');
    const trPr = childNamed(table, 'w:trPr');
    followed(tcPr, FOLLOWED_CELL);
    followed(trPr, FOLLOWED_ROW);
    if (tcPr) style.tcPrs.push(tcPr);
    if (trPr) style.trPrs.push(trPr);
    for (const format of childrenNamed(table, 'w:tblStylePr')) {
      const type = attributeOf(format, 'w:type') as Condition;
      if (!CONDITIONS.includes(type)) continue;
      if (contentOf(format).some((c) => LAYOUT_FORMATTING.has(c.name))) reasons.add('tableStylesFormattingSome');
      followed(childNamed(format, 'w:tcPr'), FOLLOWED_CELL);
      followed(childNamed(format, 'w:trPr'), FOLLOWED_ROW);
      style.conditions.set(type, [...(style.conditions.get(type) ?? []), format]);
    }
  }
  return style;
}

/** The conditional formats a cell takes, in the order they apply. */
function cellConditions(look: TableLook, row: number, rows: number, firstRows: number, column: number, columns: number, style: TableStyle): Condition[] {
  const first = look.firstRow && row < firstRows;
  const last = look.lastRow && row === rows - 1;
  const firstCol = look.firstColumn && column === 0;
  const lastCol = look.lastColumn && column === columns - 1;
  const found: Condition[] = [];
  const bandRow = row - (look.firstRow ? firstRows : 0);
  if (look.rowBands && !first && !last && bandRow >= 0) found.push(Math.floor(bandRow / style.rowBand) % 2 === 0 ? 'band1Horz' : 'band2Horz');
  const bandColumn = column - (look.firstColumn ? 1 : 0);
  if (look.columnBands && !firstCol && !lastCol && bandColumn >= 0) found.push(Math.floor(bandColumn / style.columnBand) % 2 === 0 ? 'band1Vert' : 'band2Vert');
  if (firstCol) found.push('firstCol');
  if (lastCol) found.push('lastCol');
  if (first) found.push('firstRow');
  if (last) found.push('lastRow');
  if (first && lastCol) found.push('neCell');
  if (first && firstCol) found.push('nwCell');
  if (last && lastCol) found.push('seCell');
  if (last && firstCol) found.push('swCell');
  return found;
}

/**
 * A conditional format's borders name the edges of its area (a row, a column or a corner cell):
 * its outer sides reach only the cells on that edge, `insideH` and `insideV` the edges between.
 */
function conditionalBorders(found: BorderSet, condition: Condition, at: { top: boolean; bottom: boolean; left: boolean; right: boolean }): BorderSet {
  const rowArea = ROW_CONDITIONS.has(condition);
  const columnArea = COLUMN_CONDITIONS.has(condition);
  const side = (outer: BorderSide, inside: BorderSide, edge: boolean, spans: boolean) =>
    spans ? (edge ? found[outer] : found[inside]) : found[outer];
  const result: BorderSet = {};
  const set = (name: 'top' | 'bottom' | 'left' | 'right', border: TableBorder | undefined) => {
    if (border) result[name] = border;
  };
  set('top', side('top', 'insideH', at.top, columnArea));
  set('bottom', side('bottom', 'insideH', at.bottom, columnArea));
  set('left', side('left', 'insideV', at.left, rowArea));
  set('right', side('right', 'insideV', at.right, rowArea));
  return result;
}

/** The table model of a table block: style and own formatting merged, borders after conflicts, rows and their rules. */
export function readTable(table: Table, styles?: StyleTable): TableModel {
  const reasons = new Set<ReasonId>();
  const style = readTableStyle(styles, table.style, reasons);
  const ownTblPr = childNamed(table.element, 'w:tblPr');
  const tblPrs = [...(style?.tblPrs ?? []), ownTblPr];
  const last = (name: string) => tblPrs.map((pr) => childNamed(pr, name)).filter(Boolean).pop();
  const tableBorders = readBorders(tblPrs.map((pr) => childNamed(pr, 'w:tblBorders')), reasons);
  // Without a table style Word still stands text 5.4 points in from the cell's sides.
  const tableMargins = readMargins(tblPrs.map((pr) => childNamed(pr, 'w:tblCellMar')), style ? { top: 0, bottom: 0, left: 0, right: 0 } : DEFAULT_MARGINS);
  const indentElement = last('w:tblInd');
  const indentType = attributeOf(indentElement, 'w:type') ?? 'dxa';
  let indent = 0;
  if (indentType === 'dxa') indent = twips(indentElement) ?? 0;
  else if (indentType !== 'nil' && indentType !== 'pct') reasons.add('tableIndentTypeNot');
  const spacing = last('w:tblCellSpacing');
  const spacingType = attributeOf(spacing, 'w:type') ?? 'dxa';
  if (spacingType === 'pct') reasons.add('spaceBetweenTableRows');
  const widthElement = childNamed(ownTblPr, 'w:tblW');
  const look = readLook(childNamed(ownTblPr, 'w:tblLook'));
  const model: TableModel = {
    type: 'table',
    rows: [],
    grid: table.grid,
    fixed: attributeOf(last('w:tblLayout'), 'w:type') === 'fixed',
    indent,
    cellSpacing: spacingType === 'dxa' ? Math.max(0, twips(spacing) ?? 0) : 0,
    look,
    reasons: [],
    source: table,
  };
  if (styles) model.styles = styles;
  if ((attributeOf(widthElement, 'w:type') ?? 'dxa') === 'dxa' && twips(widthElement)) model.width = twips(widthElement);
  const tableShare = share(widthElement);
  if (tableShare) model.share = tableShare;
  const rowCount = table.rows.length;
  const columnCount = Math.max(table.grid.length, ...table.rows.map((row) => row.cells.reduce((n, c) => n + c.gridSpan, 0)));
  const headerCount = table.rows.findIndex((row) => !row.header);
  const headers = headerCount < 0 ? rowCount : headerCount;
  // Several header rows take the first row's place when its look is on, or when there are exactly two.
  const firstRows = headers > 1 && (look.firstRow || headers === 2) ? headers : 1;
  const rowRules: { height?: RowModel['height']; cantSplit: boolean }[] = [];
  const cellGrid: CellModel[][] = table.rows.map((row, r) => {
    let column = 0;
    const rule: { height?: RowModel['height']; cantSplit: boolean } = { cantSplit: row.cantSplit };
    const trPrs = [...(style?.trPrs ?? [])];
    const cells = row.cells.map((cell: TableCell) => {
      const tcPr = childNamed(cell.element, 'w:tcPr');
      const lastColumn = column + cell.gridSpan >= columnCount;
      const conditions = style ? cellConditions(look, r, rowCount, firstRows, column, columnCount, style) : [];
      const formats = conditions.flatMap((c) => (style!.conditions.get(c) ?? []).map((format) => ({ condition: c, format })));
      for (const { format } of formats) {
        const trPr = childNamed(format, 'w:trPr');
        if (trPr && !trPrs.includes(trPr)) trPrs.push(trPr);
      }
      const at = { top: r === 0, bottom: r === rowCount - 1, left: column === 0, right: lastColumn };
      const sides: BorderSet = {
        top: at.top ? tableBorders.top : tableBorders.insideH,
        bottom: at.bottom ? tableBorders.bottom : tableBorders.insideH,
        left: at.left ? tableBorders.left : tableBorders.insideV,
        right: at.right ? tableBorders.right : tableBorders.insideV,
      };
      const firstRowEdge = { ...at, top: at.top, bottom: r === firstRows - 1 || at.bottom };
      for (const { condition, format } of formats) {
        const edges = condition === 'firstRow' ? firstRowEdge : at;
        Object.assign(sides, conditionalBorders(readBorders([childNamed(childNamed(format, 'w:tcPr'), 'w:tcBorders')], reasons), condition, edges));
      }
      Object.assign(sides, readBorders([childNamed(tcPr, 'w:tcBorders')], reasons));
      const marginLayers = [
        ...(style?.tcPrs ?? []).map((pr) => childNamed(pr, 'w:tcMar')),
        ...formats.map(({ format }) => childNamed(childNamed(format, 'w:tcPr'), 'w:tcMar')),
        childNamed(tcPr, 'w:tcMar'),
      ];
      const model: CellModel = {
        column,
        span: cell.gridSpan,
        blocks: cell.blocks,
        margins: readMargins(marginLayers, tableMargins),
        borders: { top: sides.top, bottom: sides.bottom, left: sides.left, right: sides.right },
        noWrap: !!childNamed(tcPr, 'w:noWrap'),
      };
      if (cell.width !== undefined) model.ownWidth = cell.width;
      const cellShare = share(childNamed(tcPr, 'w:tcW'));
      if (cellShare) model.ownShare = cellShare;
      if (cell.verticalMerge) model.verticalMerge = cell.verticalMerge;
      column += cell.gridSpan;
      return model;
    });
    for (const trPr of trPrs) {
      const height = childNamed(trPr, 'w:trHeight');
      const value = twips(height, 'w:val');
      if (value !== undefined) {
        const hRule = attributeOf(height, 'w:hRule');
        rule.height = hRule === 'auto' ? undefined : { value, rule: hRule === 'exact' ? 'exact' : 'atLeast' };
      }
      if (childNamed(trPr, 'w:cantSplit')) rule.cantSplit = attributeOf(childNamed(trPr, 'w:cantSplit'), 'w:val') !== '0' || row.cantSplit;
    }
    if (row.height) rule.height = row.height.rule === 'auto' ? undefined : { value: row.height.value, rule: row.height.rule };
    rowRules.push(rule);
    return cells;
  });
  // Borders that meet resolve once, so each side of a cell holds what is drawn there.
  if (!model.cellSpacing) {
    cellGrid.forEach((cells, r) => cells.forEach((cell, i) => {
      const right = cells[i + 1];
      if (right) cell.borders.right = right.borders.left = winningBorder(cell.borders.right, right.borders.left);
      const below = cellGrid[r + 1]?.find((c) => c.column === cell.column);
      if (below) cell.borders.bottom = below.borders.top = winningBorder(cell.borders.bottom, below.borders.top);
    }));
  }
  for (const cells of cellGrid) for (const cell of cells) {
    for (const side of ['left', 'right'] as const) {
      const border = cell.borders[side];
      if (border && !STYLE_NUMBERS[border.style]) reasons.add('artBorderBesideTable');
    }
  }
  model.rows = table.rows.map((row, r) => {
    const result: RowModel = { cells: cellGrid[r], header: row.header, cantSplit: rowRules[r].cantSplit };
    const height = rowRules[r].height;
    if (height) result.height = height;
    return result;
  });
  model.reasons = [...reasons];
  return model;
}

export interface SizedTable {
  columns: number[];
  /** the text width of every cell, by row */
  cellWidths: number[][];
  width: number;
  reasons: ReasonId[];
}

const finite = (value: number, what: string) => {
  if (!Number.isFinite(value)) throw new Error(`A table's ${what} came out of no finite size`);
  return value;
};

function contentWidths(blocks: Block[], measurer: Measurer, ctx: LineContext, available: number, styles: StyleTable | undefined): { min: number; max: number } {
  let min = 0;
  let max = 0;
  for (const block of blocks) {
    if (block.kind === 'paragraph') {
      const widths = paragraphWidths(block, measurer, ctx);
      min = Math.max(min, widths.min);
      max = Math.max(max, widths.max);
    } else if (block.kind === 'table') {
      const inner = sizeTable(readTable(block, styles), available, measurer, ctx);
      min = Math.max(min, inner.width);
      max = Math.max(max, inner.width);
    }
  }
  return { min, max };
}

/** Scales widths into a room: each column keeps its smallest width and gets its share of what is left. */
export function fitColumns(widths: number[], mins: number[], room: number, reasons: Set<ReasonId>): number[] {
  const total = widths.reduce((a, b) => a + b, 0);
  const smallest = mins.reduce((a, b) => a + b, 0);
  if (total <= room + 0.01) return widths;
  if (smallest >= room - 0.01) {
    if (smallest > room + 0.01) reasons.add('wordLongerTableCan');
    return mins;
  }
  return widths.map((w, i) => finite(mins[i] + ((w - mins[i]) * (room - smallest)) / (total - smallest), 'column'));
}

const sizedCache = new WeakMap<TableModel, Map<number, SizedTable>>();

/** The column widths of a table in an available width, cached per width. */
export function sizeTable(table: TableModel, available: number, measurer: Measurer, ctx: LineContext): SizedTable {
  finite(available, 'available width');
  let byWidth = sizedCache.get(table);
  if (!byWidth) sizedCache.set(table, (byWidth = new Map()));
  const cached = byWidth.get(available);
  if (cached) return cached;
  const reasons = new Set<ReasonId>(table.reasons);
  const count = Math.max(table.grid.length, ...table.rows.map((r) => r.cells.reduce((n, c) => n + c.span, 0)));
  if (count === 0) throw new Error('A table came out with no columns');
  // Cell spacing stands around every cell: twice between neighbours, once more at the table's outer edges.
  const spacing = table.cellSpacing > 0 ? table.cellSpacing * (2 * count + 2) : 0;
  const target = (table.width ?? (table.share !== undefined ? table.share * available : available - table.indent)) - spacing;
  let columns: number[];
  if (table.fixed || table.grid.some((w) => w > 0) && !table.rows.some((r) => r.cells.some((c) => c.ownShare))) {
    columns = Array.from({ length: count }, (_, i) => table.grid[i] ?? 0);
    if (table.width !== undefined || table.share !== undefined) {
      const sum = columns.reduce((a, b) => a + b, 0);
      if (sum > 0) columns = columns.map((w) => (w * target) / sum);
    }
    if (!table.fixed) {
      const mins = minimums(table, count, measurer, ctx, available);
      columns = fitColumns(columns.map((w, i) => Math.max(w, mins[i])), mins, Math.max(target, 0), reasons);
    }
  } else {
    const mins = minimums(table, count, measurer, ctx, available);
    const widths = mins.slice();
    for (const row of table.rows) for (const cell of row.cells) {
      if (cell.span !== 1) continue;
      const margins = cell.margins.left + cell.margins.right;
      const own = cell.ownWidth ?? (cell.ownShare !== undefined ? cell.ownShare * target : undefined);
      const content = contentWidths(cell.blocks, measurer, ctx, available, table.styles).max + margins;
      widths[cell.column] = Math.max(widths[cell.column], own ?? content);
    }
    columns = fitColumns(widths, mins, Math.max(target, 0), reasons);
    const sum = columns.reduce((a, b) => a + b, 0);
    // A table of a width of its own fills it.
    if ((table.width !== undefined || table.share !== undefined) && sum > 0 && sum < target) columns = columns.map((w) => (w * target) / sum);
  }
  columns.forEach((w) => finite(w, 'column'));
  const result: SizedTable = {
    columns,
    cellWidths: table.rows.map((row) => row.cells.map((cell) => {
      const width = columns.slice(cell.column, cell.column + cell.span).reduce((a, b) => a + b, 0);
      return Math.max(0, width - textInset(cell.margins.left, cell.borders.left) - textInset(cell.margins.right, cell.borders.right));
    })),
    width: columns.reduce((a, b) => a + b, 0) + spacing,
    reasons: [...reasons],
  };
  byWidth.set(available, result);
  return result;
}

function minimums(table: TableModel, count: number, measurer: Measurer, ctx: LineContext, available: number): number[] {
  const mins = Array<number>(count).fill(0);
  for (const row of table.rows) for (const cell of row.cells) {
    if (cell.span !== 1) continue;
    const content = contentWidths(cell.blocks, measurer, ctx, available, table.styles);
    const margins = cell.margins.left + cell.margins.right;
    mins[cell.column] = Math.max(mins[cell.column], (cell.noWrap ? content.max : content.min) + margins);
  }
  return mins;
}

// The rows of a sized table as the page layout places them: each cell's lines, the rows' heights
// from their cells, set heights, merged cells and cell spacing, and how a row splits line by line.
import { breakLines, type Line, type LineContext } from './lines';
import type { Measurer } from './metrics/measurer';
import type { Table } from './model/content';
import type { StyleTable } from './model/styles';
import type { ReasonId } from './reasons';
import { readTable, sizeTable, type TableModel } from './tables';

const TOLERANCE = 0.01;

export interface RowContext {
  measurer: Measurer;
  styles: StyleTable;
  context(): LineContext;
  reason(id: ReasonId): void;
}

export interface CellLine {
  line: Line;
  /** space above it from the block before in the cell */
  gap: number;
  /** the block it belongs to, its index there and that block's line count, for widow control */
  paragraph: number;
  index: number;
  count: number;
  widow: boolean;
}

export interface CellLines {
  lines: CellLine[];
  margins: { top: number; bottom: number };
}

/** The lines of every cell of a table in an available width; a nested table counts as one piece of its height. */
export function cellContents(table: TableModel, width: number, rows: RowContext): CellLines[][] {
  const sized = sizeTable(table, width, rows.measurer, rows.context());
  sized.reasons.forEach(rows.reason);
  return table.rows.map((row, r) => row.cells.map((cell, c) => {
    const lines: CellLine[] = [];
    let after = 0;
    cell.blocks.forEach((inner, b) => {
      if (inner.kind === 'table') {
        const height = tableHeight(inner, sized.cellWidths[r][c], rows);
        lines.push({ line: { height, markers: [], notes: [], text: '', textWidth: 0, start: 0, reasons: [] }, gap: after, paragraph: b, index: 0, count: 1, widow: false });
        after = 0;
        return;
      }
      if (inner.kind !== 'paragraph') return;
      const broken = breakLines(inner, sized.cellWidths[r][c], rows.measurer, rows.context());
      broken.forEach((line, i) => lines.push({
        line, gap: i === 0 ? (b === 0 ? 0 : Math.max(after, inner.properties.spaceBefore ?? 0)) : 0,
        paragraph: b, index: i, count: broken.length, widow: !!inner.properties.widowControl,
      }));
      after = inner.properties.spaceAfter ?? 0;
    });
    return { lines, margins: { top: cell.margins.top, bottom: cell.margins.bottom } };
  }));
}

/** The height of a whole table in a width, as a header, footer or cell holds it. */
export function tableHeight(block: Table, width: number, rows: RowContext): number {
  const table = readTable(block, rows.styles);
  return rowHeights(table, cellContents(table, width, rows)).reduce((a, b) => a + b, 0);
}

/** A cell's height from line `from` to line `to`, its margins included. */
export const contentHeight = (cell: CellLines, from = 0, to = cell.lines.length) =>
  cell.margins.top + cell.margins.bottom + cell.lines.slice(from, to).reduce((sum, l, i) => sum + (i === 0 ? 0 : l.gap) + l.line.height, 0);

/**
 * Row heights from their cells, the set heights and cell spacing; a cell merged down counts its
 * text in the last row of its merge, less the rows above it.
 */
export function rowHeights(table: TableModel, cells: CellLines[][]): number[] {
  const heights: number[] = [];
  const cellAt = (r: number, column: number) => table.rows[r]?.cells.findIndex((cell) => cell.column === column) ?? -1;
  table.rows.forEach((row, r) => {
    let content = 0;
    row.cells.forEach((cell, c) => {
      if (cell.verticalMerge === undefined) {
        content = Math.max(content, contentHeight(cells[r][c]));
        return;
      }
      const below = cellAt(r + 1, cell.column);
      if (below >= 0 && table.rows[r + 1].cells[below].verticalMerge === 'continue') return;
      let top = r;
      while (top > 0 && table.rows[top].cells[cellAt(top, cell.column)]?.verticalMerge === 'continue') top--;
      const restart = cellAt(top, cell.column);
      if (restart < 0) return;
      const above = heights.slice(top, r).reduce((a, h) => a + h, 0);
      content = Math.max(content, contentHeight(cells[top][restart]) - above);
    });
    const spacing = table.cellSpacing > 0 ? 2 * table.cellSpacing + (r === 0 ? table.cellSpacing : 0) + (r === table.rows.length - 1 ? table.cellSpacing : 0) : 0;
    if (row.height?.rule === 'exact') heights.push(row.height.value + spacing);
    else if (row.height?.rule === 'atLeast') heights.push(Math.max(content, row.height.value) + spacing);
    else heights.push(content + spacing);
  });
  return heights;
}

/** How many lines of each cell fit in a height, from where each stopped, with widow control inside each cell. */
export function splitCells(cells: CellLines[], from: number[], height: number): number[] {
  return cells.map((cell, c) => {
    let used = cell.margins.top;
    let count = from[c];
    while (count < cell.lines.length) {
      const l = cell.lines[count];
      const add = (count === from[c] ? 0 : l.gap) + l.line.height;
      if (used + add + cell.margins.bottom > height + TOLERANCE) break;
      used += add;
      count++;
    }
    return count > from[c] ? widowSafeCut(cell, count) : count;
  });
}

/**
 * Where a cell stops when its first `count` lines are taken, moved up under widow control: a
 * paragraph of the cell leaves neither its last line alone on the next page nor its first alone here.
 */
export function widowSafeCut(cell: CellLines, count: number): number {
  if (count <= 0 || count >= cell.lines.length) return count;
  const cut = cell.lines[count];
  const last = cell.lines[count - 1];
  if (!cut.widow || cut.paragraph !== last.paragraph) return count;
  const taken = last.index + 1;
  if (cut.count - taken === 1 && taken > 1) return count - 1;
  if (taken === 1 && cut.count > 1) return count - 1;
  return count;
}

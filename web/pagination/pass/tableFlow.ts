// Tables across pages: rows placed whole where they fit, exact rows moved or cut, other rows split
// line by line, and the header rows repeated at the top of each column the table goes on in.
import type { Table } from '../model/content';
import { cellContents, contentHeight, rowHeights, splitCells, type CellLines } from '../tableRows';
import { tableModel } from './context';
import { columnWidth, room } from './geometry';
import { placeMarkers } from './markers';
import { placeNotes, planNotes } from './noteArea';
import { advancePast, nextColumn } from './pageFrame';
import { currentPage, recordItemReason, recordPosition, recordReason, TOLERANCE, type Pass } from './state';

const rowNotes = (cells: CellLines[]) => cells.flatMap((cell) => cell.lines.map((l) => l.line).filter((line) => line.notes.length));

function placeRowPart(p: Pass, index: number, r: number, cells: CellLines[], from: number[], to: number[], height: number) {
  currentPage(p).body.push({ kind: 'row', block: index, row: r, y: p.flow.y, height });
  recordPosition(p, index);
  for (let c = 0; c < cells.length; c++) {
    for (const { line } of cells[c].lines.slice(from[c], to[c])) {
      placeMarkers(p, line.markers, line.notes);
      line.reasons.forEach((id) => recordReason(p, id));
      placeNotes(p, line, planNotes(p, line, Number.POSITIVE_INFINITY));
    }
  }
  advancePast(p, height);
}

export function placeTable(p: Pass, index: number, block: Table, lastOfSection: boolean) {
  const { flow } = p;
  if (block.unsupported) recordItemReason(p, block.unsupported);
  const table = tableModel(p, block);
  const cells = cellContents(table, columnWidth(p), p.rows);
  const heights = rowHeights(table, cells);
  const headerEnd = table.rows.findIndex((row) => !row.header);
  const headerCount = headerEnd < 0 ? table.rows.length : headerEnd;
  const headerHeight = heights.slice(0, headerCount).reduce((a, b) => a + b, 0);
  const spacing = table.cellSpacing;
  if (flow.placedInColumn) flow.y += flow.pendingSpaceAfter;
  let repeatHeaders = headerCount > 0 && headerCount < table.rows.length;
  const whole = (r: number) => [cells[r].map(() => 0), cells[r].map((c) => c.lines.length)] as const;

  /** A new column or page the table goes on in: its header rows first. */
  const continueTable = () => {
    nextColumn(p);
    if (!repeatHeaders) return;
    if (headerHeight > flow.bottom - flow.top - TOLERANCE) {
      // A header taller than a page stops repeating.
      if (lastOfSection) recordReason(p, 'tableHeaderRowTaller');
      repeatHeaders = false;
      return;
    }
    for (let h = 0; h < headerCount; h++) {
      currentPage(p).body.push({ kind: 'row', block: index, row: h, y: flow.y, height: heights[h] });
      flow.y += heights[h];
    }
    flow.placedInColumn = true;
  };
  const emptyRoom = () => flow.bottom - flow.top - (repeatHeaders ? headerHeight : 0);

  table.rows.forEach((row, r) => {
    const height = heights[r];
    const notes = rowNotes(cells[r]).reduce((sum, line) => sum + (planNotes(p, line, Number.POSITIVE_INFINITY)?.height ?? 0), 0);
    if (row.height?.rule === 'atLeast' && row.height.value > emptyRoom() && Math.max(...cells[r].map((cell) => contentHeight(cell))) > emptyRoom()) {
      recordReason(p, 'tableRowTextSet');
    }
    if (height + notes <= room(p) + TOLERANCE) {
      placeRowPart(p, index, r, cells[r], ...whole(r), height);
      return;
    }
    if (row.height?.rule === 'exact') {
      // An exact row that does not fit moves on; only one taller than an empty page is cut at the page end.
      if (flow.placedInColumn && height <= emptyRoom() + TOLERANCE) continueTable();
      placeRowPart(p, index, r, cells[r], ...whole(r), Math.min(height, Math.max(room(p), 0)));
      return;
    }
    const maySplit = !row.cantSplit && cells[r].some((cell) => cell.lines.length > 1);
    if (!maySplit) {
      if (flow.placedInColumn) continueTable();
      placeRowPart(p, index, r, cells[r], ...whole(r), height);
      return;
    }
    // The row breaks across pages line by line, each cell going on where it stopped.
    let from = cells[r].map(() => 0);
    let part = 0;
    while (from.some((f, c) => f < cells[r][c].lines.length)) {
      const carried = part > 0 && spacing ? spacing : 0;
      let to = splitCells(cells[r], from, room(p) - carried);
      if (to.every((t, c) => t === from[c])) {
        if (flow.placedInColumn) {
          continueTable();
          part++;
          continue;
        }
        // Nothing fits even at the top of a column: the next line of each cell goes on all the same.
        recordReason(p, 'lineTableCellTaller');
        to = from.map((f, c) => Math.min(f + 1, cells[r][c].lines.length));
      }
      const done = to.every((t, c) => t === cells[r][c].lines.length);
      let partHeight = carried + Math.max(...cells[r].map((cell, c) => (to[c] > from[c] ? contentHeight(cell, from[c], to[c]) : cell.margins.top + cell.margins.bottom)));
      if (done && part === 0 && row.height?.rule === 'atLeast') partHeight = Math.max(partHeight, row.height.value);
      placeRowPart(p, index, r, cells[r], from, to, partHeight);
      from = to;
      if (!done) {
        if (spacing && headerCount) recordReason(p, 'tableRowSpaceBetween');
        continueTable();
        part++;
      }
    }
  });
  flow.pendingSpaceAfter = 0;
}

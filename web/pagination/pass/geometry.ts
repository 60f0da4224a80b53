// The frame the flow fills on a page: the current column's place and width, and the room left
// above the note area.
import { section, type Pass } from './state';

export const columnWidth = (p: Pass) => section(p).columns[p.flow.column] ?? section(p).columns[0] ?? 0;

export function columnX(p: Pass): number {
  const s = section(p);
  const widths = s.columns.slice(0, p.flow.column).reduce((a, b) => a + b, 0);
  const spaces = s.columnSpaces.slice(0, p.flow.column).reduce((a, b) => a + b, 0);
  return s.marginLeft + s.gutter + widths + spaces;
}

/** The note area's height: what is placed, or what an earlier trial of the page reserved. */
export const noteArea = (p: Pass) => Math.max(p.flow.notes, p.reservedNotes.get(p.flow.page) ?? 0);

export function columnBottom(p: Pass): number {
  const bottom = p.flow.bottom - noteArea(p);
  const even = p.evenColumns;
  return even && even.page === p.flow.page ? Math.min(bottom, even.limit) : bottom;
}

export const room = (p: Pass) => columnBottom(p) - p.flow.y;

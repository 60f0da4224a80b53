// Sections and their columns: a new section starts on the same page, in the next column or on a
// page of its own, and the columns of a section that ends on a shared page are evened out.
import { noteArea } from './geometry';
import { nextColumn, startPage } from './pageFrame';
import { ColumnsOverflow, restore, section, TOLERANCE, type Pass } from './state';

/** Lays the items from `from` up to `to` out, as the pass driver does. */
export type RunItems = (from: number, to: number) => void;

/** Evens out the columns of the section that ends here: the smallest height that still holds it on its page. */
function evenOutColumns(p: Pass, sectionIndex: number, itemIndex: number, run: RunItems) {
  const { flow, reservedNotes, earliest } = p;
  const start = p.items.findIndex((item) => item.section === sectionIndex);
  const snapshot = p.snapshots[start];
  if (!snapshot) return;
  const page = flow.page;
  const top = flow.columnTop;
  let high = flow.bottom - noteArea(p) - top;
  let low = 0;
  // Constraints found under a trial height belong to that trial only.
  const constraints = { notes: new Map(reservedNotes), earliest: new Map(earliest) };
  const reset = () => {
    reservedNotes.clear();
    constraints.notes.forEach((v, k) => reservedNotes.set(k, v));
    earliest.clear();
    constraints.earliest.forEach((v, k) => earliest.set(k, v));
  };
  const layOutUnder = (height: number) => {
    reset();
    restore(p, snapshot);
    p.evenColumns = { page, limit: top + height };
    try {
      run(start, itemIndex);
    } finally {
      p.evenColumns = undefined;
    }
  };
  const holds = (height: number): boolean => {
    try {
      layOutUnder(height);
      return flow.page === page;
    } catch (error) {
      if (error instanceof ColumnsOverflow) return false;
      throw error;
    }
  };
  while (high - low > TOLERANCE) {
    const middle = (low + high) / 2;
    if (holds(middle)) high = middle;
    else low = middle;
  }
  layOutUnder(high);
}

export function enterSection(p: Pass, index: number, itemIndex: number, run: RunItems) {
  const { flow, model, sharedPage } = p;
  const before = section(p);
  const last = flow.section;
  if (flow.page === 0) {
    flow.section = index;
    flow.sectionPlaced = false;
    startPage(p, true);
    return;
  }
  const s = model.sections[index] ?? before;
  const samePage = s.pageWidth === before.pageWidth && s.pageHeight === before.pageHeight;
  if (s.start === 'continuous' && samePage) {
    if (before.columns.length > 1 && (flow.placedInColumn || flow.column > 0) && !p.evenColumns) evenOutColumns(p, last, itemIndex, run);
    flow.section = index;
    sharedPage.add(index).add(last);
    p.sectionFirstPage[index] = flow.page;
    p.sectionLastPage[index] = flow.page;
    // The new section's columns start below everything placed on the page.
    flow.deepest = Math.max(flow.deepest, flow.y);
    flow.y = flow.deepest;
    flow.columnTop = flow.y;
    flow.column = 0;
    if (flow.placedInColumn) flow.carriedSpace = flow.pendingSpaceAfter;
    flow.placedInColumn = false;
    flow.sectionPlaced = false;
    if (s.firstNumber !== undefined && flow.page > 0) flow.pendingRestart = s.firstNumber;
    return;
  }
  if (s.start === 'nextColumn' && samePage && flow.column + 1 < s.columns.length && s.columns.length === before.columns.length) {
    flow.section = index;
    sharedPage.add(index).add(last);
    nextColumn(p);
    p.sectionFirstPage[index] = flow.page;
    flow.sectionPlaced = false;
    return;
  }
  // A note going on across the change is finished on pages of its own first.
  while (flow.continuesToNext || flow.held.length) startPage(p, false);
  const nextNumber = s.firstNumber ?? (flow.pendingRestart !== undefined ? flow.pendingRestart + 1 : flow.pageNumber + 1);
  const needsBlank = (s.start === 'evenPage' && nextNumber % 2 === 1) || (s.start === 'oddPage' && nextNumber % 2 === 0);
  if (needsBlank) {
    startPage(p, false, true);
    sharedPage.add(index).add(last);
  }
  flow.section = index;
  flow.sectionPlaced = false;
  startPage(p, true);
}

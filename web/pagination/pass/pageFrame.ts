// Pages and columns: a new page takes its number, header and footer and the room between them,
// then the notes carried over to it; the flow moves from column to column and on to the next page.
import type { PageRecord } from './types';
import { columnWidth } from './geometry';
import { headerKind, storyHeight } from './headersFooters';
import { pageText } from './markers';
import { checkNotesBelowText, placeCarriedNotes } from './noteArea';
import { ColumnsOverflow, section, type Pass } from './state';

/** Word numbers no page past this; a count beyond it means the layout is not making progress. */
const MAX_PAGES = 100_000;

export function startPage(p: Pass, firstOfSection: boolean, blank = false) {
  const { flow, model } = p;
  if (p.evenColumns && flow.page >= p.evenColumns.page) throw new ColumnsOverflow();
  if (flow.page > 0) checkNotesBelowText(p, flow.item);
  const s = section(p);
  const first = firstOfSection || (!flow.sectionPlaced && !blank);
  const restart = first && s.firstNumber !== undefined;
  if (restart) flow.pageNumber = s.firstNumber!;
  else if (flow.pendingRestart !== undefined) flow.pageNumber = flow.pendingRestart + 1;
  else flow.pageNumber++;
  delete flow.pendingRestart;
  flow.page++;
  if (!Number.isFinite(flow.pageNumber) || flow.page > MAX_PAGES) throw new Error('Pages were counted past any document');
  const textWidth = s.pageWidth - s.marginLeft - s.marginRight - s.gutter;
  const header = headerKind(p, s, first, flow.pageNumber, s.headers);
  const footer = headerKind(p, s, first, flow.pageNumber, s.footers);
  const page: PageRecord = { section: flow.section, width: s.pageWidth, height: s.pageHeight, body: [], footnotes: [], endnotes: [], guesses: [] };
  if (s.textRunsDown) page.textRunsDown = true;
  if (!s.chapters) page.pageNumber = pageText(p, s, flow.pageNumber);
  if (header) page.header = header;
  if (footer) page.footer = footer;
  p.result.pages.push(page);
  p.pageFirstItem[flow.page] = flow.item;
  const headerId = header && s.headers[header];
  const footerId = footer && s.footers[footer];
  const headerHeight = headerId && !blank ? storyHeight(p, model.headers.get(headerId), textWidth, `h ${headerId} ${flow.section}`) : 0;
  const footerHeight = footerId && !blank ? storyHeight(p, model.footers.get(footerId), textWidth, `f ${footerId} ${flow.section}`) : 0;
  flow.top = s.marginTop < 0 ? -s.marginTop : Math.max(s.marginTop, s.header + headerHeight);
  flow.bottom = s.pageHeight - (s.marginBottom < 0 ? -s.marginBottom : Math.max(s.marginBottom, s.footer + footerHeight));
  // A page whose margins leave no room still takes one line at a time.
  if (!(flow.bottom > flow.top)) flow.bottom = flow.top;
  flow.y = flow.top;
  flow.columnTop = flow.top;
  flow.deepest = flow.top;
  flow.earlierColumns = flow.top;
  flow.column = 0;
  flow.placedInColumn = false;
  flow.usedColumnBreak = false;
  flow.notes = 0;
  flow.notesOnPage = 0;
  delete flow.noteAbove;
  flow.drawings = [];
  p.sectionFirstPage[flow.section] ??= flow.page;
  p.sectionLastPage[flow.section] = flow.page;
  if (!blank) placeCarriedNotes(p);
  if (flow.inEndnotes && !blank && model.endnotes.continuationSeparator) {
    flow.y += storyHeight(p, model.endnotes.continuationSeparator, columnWidth(p), 'endnote continuation');
  }
}

export function nextColumn(p: Pass) {
  const { flow } = p;
  flow.deepest = Math.max(flow.deepest, flow.y);
  if (flow.column + 1 < section(p).columns.length) {
    flow.earlierColumns = flow.deepest;
    flow.column++;
    flow.y = flow.columnTop;
    flow.placedInColumn = false;
  } else startPage(p, false);
}

/** The flow moves down past a line or row just placed in the column. */
export function advancePast(p: Pass, height: number) {
  const { flow } = p;
  flow.y += height;
  flow.deepest = Math.max(flow.deepest, flow.y);
  flow.placedInColumn = true;
  flow.sectionPlaced = true;
  delete flow.carriedSpace;
}

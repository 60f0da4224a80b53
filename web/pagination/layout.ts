// One layout pass: pours the blocks of the document model into pages, columns and sections with
// headers and footers, footnotes below the text, keep rules, widow and orphan control and tables
// across pages, and records where every marker lands.
import { breakLines, type Line, type LineContext } from './lines';
import type { MathFont } from './equations/mathFont';
import type { Measurer } from './metrics/measurer';
import type { Block, FieldItem, NoteReference, Paragraph } from './model/content';
import type { DocumentModel } from './model/readModel';
import type { HeaderKind, Section } from './model/sections';
import { PAGE_NUMBER_FORMATS, withCapitals, writeNumber } from './numberFormats';
import { reason, type Reason, type ReasonId } from './reasons';
import { readTable, sizeTable } from './tables';

const TOLERANCE = 0.01;
const AUTO_SPACING = 14;
/** Returning to an earlier block only ever tightens a constraint, so a pass needs few; more is a fault. */
const MAX_RESTARTS = 10_000;

export interface Place {
  page: number;
  pageNumber: number;
  text: string;
  section: number;
  order: number;
}

export interface PageRecord {
  pageNumber?: string;
  section: number;
  width: number;
  height: number;
  header?: HeaderKind;
  footer?: HeaderKind;
  body: ({ kind: 'line'; block: number; text: string; y: number; height: number } | { kind: 'row'; block: number; row: number; y: number; height: number })[];
  footnotes: { noteNumber: string; content: string }[];
  guesses: string[];
}

export interface PassResult {
  bookmarks: Map<string, string>;
  places: Map<string, Place>;
  bookmarkNumbers: Map<string, number>;
  relativePositions: Map<string, string[]>;
  pageCount?: number;
  sectionPageCounts: (number | undefined)[];
  pages: PageRecord[];
  guesses: { reason: string; page: number }[];
  stoppedAt?: Reason;
}

export interface PassOptions {
  measurer: Measurer;
  guess: boolean;
  mathFont?: MathFont;
  previous?: PassResult;
  /** the places of all passes before, by key */
  earlier?: Map<string, Place>;
}

class StopPass extends Error {
  constructor(readonly reason: Reason) {
    super(reason.text);
  }
}

interface Flow {
  page: number;
  pageNumber: number;
  section: number;
  top: number;
  bottom: number;
  y: number;
  column: number;
  placedInColumn: boolean;
  /** height of the notes reserved at the bottom of this page */
  notes: number;
  notesOnPage: number;
  pendingSpaceAfter: number;
  lastStyle?: string;
}

const formatPage = (section: Section, n: number, recordReason: (id: ReasonId) => void): string => {
  const text = writeNumber(PAGE_NUMBER_FORMATS, section.numberFormat, n);
  if (text !== undefined) return text;
  recordReason('pageNumberFormatIsnt');
  return String(n);
};

/** Lays the whole document out once. */
export function layOutPass(model: DocumentModel, options: PassOptions): PassResult {
  const { measurer } = options;
  const result: PassResult = {
    bookmarks: new Map(), places: new Map(), bookmarkNumbers: new Map(), relativePositions: new Map(),
    sectionPageCounts: [], pages: [], guesses: [],
  };
  const previous = options.previous;
  const sectionFirstPage: number[] = [];
  const sectionLastPage: number[] = [];
  const sharedPage = new Set<number>();
  let order = 0;
  let restarts = 0;
  let noteCounter = 0;
  const noteKeys = new Map<NoteReference, string>();

  const flow: Flow = { page: 0, pageNumber: 0, section: 0, top: 0, bottom: 0, y: 0, column: 0, placedInColumn: false, notes: 0, notesOnPage: 0, pendingSpaceAfter: 0 };
  const section = () => model.sections[flow.section] ?? model.sections[model.sections.length - 1];
  const currentPage = () => result.pages[flow.page - 1];

  function recordReason(id: ReasonId, detail = '') {
    const found = reason(id, detail);
    if (!options.guess) throw new StopPass(found);
    const page = currentPage();
    if (page && !page.guesses.includes(found.text)) page.guesses.push(found.text);
  }

  function recordItemReason(found: Reason, noGuess = false) {
    if (!options.guess || noGuess) throw new StopPass(found);
    const page = currentPage();
    if (page && !page.guesses.includes(found.text)) page.guesses.push(found.text);
  }

  const lineContext = (): LineContext => ({
    fieldText,
    noteText: (ref) => ref.label ?? String(ref.number ?? ''),
    defaultTabStop: model.defaultTabStop,
    ...(options.mathFont ? { mathFont: options.mathFont } : {}),
    ...(section().linePitch ? { linePitch: section().linePitch } : {}),
    autoHyphenation: model.hyphenation.auto,
    hyphenateCapitals: model.hyphenation.capitals,
    compatibilityMode: model.compatibilityMode,
  });

  function fieldText(field: FieldItem): string {
    const own = previous?.places.get(`field ${field.index}`);
    let text = '';
    switch (field.type) {
      case 'PAGEREF': {
        const bookmark = field.bookmark ?? '';
        const place = previous?.places.get(bookmark) ?? options.earlier?.get(bookmark);
        if (field.relative) {
          if (place && own) text = place.page !== own.page ? `on page ${place.text}` : place.order < own.order ? 'above' : 'below';
        } else text = previous?.bookmarks.get(bookmark) ?? '';
        break;
      }
      case 'NUMPAGES': text = previous?.pageCount !== undefined ? String(previous.pageCount) : ''; break;
      case 'SECTIONPAGES': {
        const count = previous?.sectionPageCounts[flow.section];
        text = count !== undefined ? String(count) : '';
        break;
      }
      case 'PAGE': text = own?.text ?? ''; break;
      case 'SECTION': text = String(flow.section + 1); break;
      default: text = '';
    }
    return withCapitals(text, field.capitals) ?? text;
  }

  /* ---------- pages ---------- */

  function headerKind(s: Section, firstOfSection: boolean, pageNumber: number, map: Partial<Record<HeaderKind, string>>): HeaderKind | undefined {
    const kind: HeaderKind = firstOfSection && s.titlePage ? 'first' : model.evenAndOddHeaders && pageNumber % 2 === 0 ? 'even' : 'default';
    return map[kind] !== undefined ? kind : undefined;
  }

  function storyHeight(blocks: Block[] | undefined, width: number): number {
    let height = 0;
    for (const block of blocks ?? []) {
      if (block.kind !== 'paragraph') continue;
      height += (block.properties.spaceBefore ?? 0) + (block.properties.spaceAfter ?? 0);
      for (const line of breakLines(block, width, measurer, lineContext())) height += line.height;
    }
    return height;
  }

  function startPage(firstOfSection: boolean, blank = false) {
    const s = section();
    const restart = firstOfSection && s.firstNumber !== undefined;
    flow.pageNumber = restart ? s.firstNumber! : flow.pageNumber + 1;
    flow.page++;
    if (!Number.isFinite(flow.pageNumber) || flow.page > 100_000) throw new Error('Pages were counted past any document');
    const textWidth = s.pageWidth - s.marginLeft - s.marginRight - s.gutter;
    const header = headerKind(s, firstOfSection, flow.pageNumber, s.headers);
    const footer = headerKind(s, firstOfSection, flow.pageNumber, s.footers);
    const page: PageRecord = { section: flow.section, width: s.pageWidth, height: s.pageHeight, body: [], footnotes: [], guesses: [] };
    if (!s.chapters) page.pageNumber = formatPage(s, flow.pageNumber, recordReason);
    if (header) page.header = header;
    if (footer) page.footer = footer;
    result.pages.push(page);
    const headerHeight = header && !blank ? storyHeight(model.headers.get(s.headers[header]!), textWidth) : 0;
    const footerHeight = footer && !blank ? storyHeight(model.footers.get(s.footers[footer]!), textWidth) : 0;
    flow.top = s.marginTop < 0 ? -s.marginTop : Math.max(s.marginTop, s.header + headerHeight);
    flow.bottom = s.pageHeight - (s.marginBottom < 0 ? -s.marginBottom : Math.max(s.marginBottom, s.footer + footerHeight));
    flow.y = flow.top;
    flow.column = 0;
    flow.placedInColumn = false;
    flow.notes = 0;
    flow.notesOnPage = 0;
    sectionFirstPage[flow.section] ??= flow.page;
    sectionLastPage[flow.section] = flow.page;
  }

  function nextColumn() {
    if (flow.column + 1 < section().columns.length) {
      flow.column++;
      flow.y = flow.top;
      flow.placedInColumn = false;
    } else startPage(false);
  }

  const columnWidth = () => section().columns[flow.column] ?? section().columns[0] ?? 0;
  const room = () => flow.bottom - flow.notes - flow.y;

  /* ---------- markers ---------- */

  function placeMarkers(markers: string[], notes: NoteReference[]) {
    for (const marker of markers) {
      let key = marker;
      const note = notes.find((n) => marker === `${n.note} ${n.id}`);
      if (note) {
        key = noteKeys.get(note) ?? `${note.note} ${++noteCounter}`;
        noteKeys.set(note, key);
      }
      if (result.places.has(key)) continue;
      const s = section();
      const text = formatPage(s, flow.pageNumber, recordReason);
      result.places.set(key, { page: flow.page, pageNumber: flow.pageNumber, text, section: flow.section, order: order++ });
      if (!key.startsWith('field ') && !note) {
        result.bookmarks.set(key, text);
        result.bookmarkNumbers.set(key, flow.pageNumber);
      }
    }
  }

  /* ---------- footnotes ---------- */

  function noteLines(ref: NoteReference): Line[] {
    const blocks = (ref.note === 'footnote' ? model.footnotes : model.endnotes).notes.get(ref.id) ?? [];
    return blocks.flatMap((b) => (b.kind === 'paragraph' ? breakLines(b, columnWidth(), measurer, lineContext()) : []));
  }

  function separatorHeight(): number {
    return model.footnotes.separator ? storyHeight(model.footnotes.separator, columnWidth()) : 0;
  }

  function notesHeight(line: Line): number {
    const footnotes = line.notes.filter((n) => n.note === 'footnote');
    if (!footnotes.length) return 0;
    const lines = footnotes.flatMap(noteLines);
    return lines.reduce((sum, l) => sum + l.height, 0) + (flow.notesOnPage === 0 ? separatorHeight() : 0);
  }

  /* ---------- paragraphs ---------- */

  function spaceBefore(paragraph: Paragraph, previousBlock: Block | undefined): number {
    const props = paragraph.properties;
    let before = props.autoSpaceBefore ? AUTO_SPACING : props.spaceBefore ?? 0;
    if (previousBlock === undefined && props.autoSpaceBefore) before = 0;
    if (props.contextualSpacing && previousBlock?.kind === 'paragraph' && previousBlock.style === paragraph.style) before = 0;
    return before;
  }

  function spaceAfter(paragraph: Paragraph, next: Block | undefined): number {
    const props = paragraph.properties;
    if (props.contextualSpacing && next?.kind === 'paragraph' && next.style === paragraph.style) return 0;
    return props.autoSpaceAfter ? AUTO_SPACING : props.spaceAfter ?? 0;
  }

  function gapBefore(paragraph: Paragraph, previousBlock: Block | undefined): number {
    if (!flow.placedInColumn) return 0;
    const before = spaceBefore(paragraph, previousBlock);
    return model.addsParagraphSpacing ? flow.pendingSpaceAfter + before : Math.max(flow.pendingSpaceAfter, before);
  }

  /** How many of the lines from `from` fit in the room left, footnotes included. */
  function fittingLines(lines: Line[], from: number, gap: number): number {
    let used = gap;
    let notes = 0;
    let count = 0;
    for (let i = from; i < lines.length; i++) {
      const line = lines[i];
      const lineNotes = notesHeight(line);
      const below = line.spacingBelow ?? 0;
      const hangs = flow.notesOnPage === 0 && notes + lineNotes === 0 ? below : 0;
      if (used + line.height - hangs + notes + lineNotes > room() + TOLERANCE) break;
      used += line.height;
      notes += lineNotes;
      count++;
      if (line.breakAfter) break;
    }
    return count;
  }

  function placeLine(blockIndex: number, line: Line, gap: number) {
    flow.y += gap;
    const footnoteHeight = notesHeight(line);
    placeMarkers(line.markers, line.notes);
    currentPage().body.push({ kind: 'line', block: blockIndex, text: line.text, y: flow.y, height: line.height });
    for (const id of line.reasons) recordReason(id);
    flow.y += line.height;
    if (footnoteHeight) {
      flow.notes += footnoteHeight;
      for (const note of line.notes.filter((n) => n.note === 'footnote')) {
        flow.notesOnPage++;
        currentPage().footnotes.push({ noteNumber: note.label ?? String(note.number ?? ''), content: noteLines(note).map((l) => l.text).join(' ') });
      }
    }
    flow.placedInColumn = true;
  }

  function minimumLines(paragraph: Paragraph, lines: Line[]): number {
    const props = paragraph.properties;
    if (props.keepLines || (props.widowControl && lines.length <= 3)) return lines.length;
    return props.widowControl ? Math.min(2, lines.length) : 1;
  }

  function placeParagraph(index: number, paragraph: Paragraph, previousBlock: Block | undefined, next: Block | undefined) {
    if (paragraph.unsupported) recordItemReason(paragraph.unsupported);
    const props = paragraph.properties;
    if (props.pageBreakBefore && flow.placedInColumn) startPage(false);
    const lines = breakLines(paragraph, columnWidth(), measurer, lineContext());
    let from = 0;
    let first = true;
    while (from < lines.length) {
      const gap = first ? gapBefore(paragraph, previousBlock) : 0;
      let count = fittingLines(lines, from, gap);
      const rest = lines.length - from;
      if (count < rest) {
        if (props.keepLines && first && flow.placedInColumn) count = 0;
        else if (props.widowControl) {
          if (rest - count === 1 && count > 1) count--;
          else if (rest - count === 1 && count === 1 && first && flow.placedInColumn) count = 0;
          if (first && count === 1 && rest > 1 && flow.placedInColumn) count = 0;
        }
      }
      if (count === 0 && !flow.placedInColumn) count = 1;
      for (let i = 0; i < count; i++) placeLine(index, lines[from + i], i === 0 ? gap : 0);
      from += count;
      first = false;
      const last = lines[from - 1];
      if (from < lines.length || last?.breakAfter) {
        if (last?.breakAfter === 'column') nextColumn();
        else if (from < lines.length || last?.breakAfter === 'page') startPage(false);
      }
    }
    flow.pendingSpaceAfter = spaceAfter(paragraph, next);
    flow.lastStyle = paragraph.style;
  }

  /** The height a block needs on the page its keep-with-next chain ends on. */
  function neededHeight(block: Block, previousBlock: Block | undefined): number {
    if (block.kind === 'paragraph') {
      const lines = breakLines(block, columnWidth(), measurer, lineContext());
      const n = minimumLines(block, lines);
      return spaceBefore(block, previousBlock) + lines.slice(0, n).reduce((s, l) => s + l.height + notesHeight(l), 0);
    }
    if (block.kind === 'table') return rowHeights(block, 1)[0] ?? 0;
    return 0;
  }

  /* ---------- tables ---------- */

  function rowHeights(block: Extract<Block, { kind: 'table' }>, limit = Infinity): number[] {
    const table = readTable(block);
    const sized = sizeTable(table, columnWidth(), measurer, lineContext());
    for (const id of sized.reasons) recordReason(id);
    return table.rows.slice(0, limit).map((row, r) => {
      let content = 0;
      row.cells.forEach((cell, c) => {
        if (cell.verticalMerge === 'continue') return;
        let height = cell.margins.top + cell.margins.bottom;
        for (const inner of cell.blocks) {
          if (inner.kind !== 'paragraph') continue;
          height += (inner.properties.spaceBefore ?? 0) + (inner.properties.spaceAfter ?? 0);
          for (const line of breakLines(inner, sized.cellWidths[r][c], measurer, lineContext())) height += line.height;
        }
        content = Math.max(content, height);
      });
      if (row.height?.rule === 'exact') return row.height.value;
      if (row.height?.rule === 'atLeast') return Math.max(content, row.height.value);
      return content;
    });
  }

  function tableMarkers(block: Extract<Block, { kind: 'table' }>, row: number): { markers: string[]; notes: NoteReference[]; reasons: ReasonId[] } {
    const markers: string[] = [];
    const notes: NoteReference[] = [];
    const reasons: ReasonId[] = [];
    for (const cell of block.rows[row]?.cells ?? []) {
      for (const inner of cell.blocks) {
        if (inner.kind !== 'paragraph') continue;
        for (const line of breakLines(inner, 1e6, measurer, lineContext())) {
          markers.push(...line.markers);
          notes.push(...line.notes);
          reasons.push(...line.reasons);
        }
      }
    }
    return { markers, notes, reasons };
  }

  function placeTable(index: number, block: Extract<Block, { kind: 'table' }>) {
    if (block.unsupported) recordItemReason(block.unsupported);
    const heights = rowHeights(block);
    const headers = block.rows.findIndex((r) => !r.header);
    const headerCount = headers < 0 ? block.rows.length : headers;
    const emptyPage = () => section().pageHeight;
    if (flow.placedInColumn) flow.y += flow.pendingSpaceAfter;
    block.rows.forEach((row, r) => {
      const height = heights[r];
      if (height > room() + TOLERANCE && flow.placedInColumn) {
        const pageRoom = flow.bottom - flow.top;
        // An exact row is cut at the page end only when no empty page could hold it.
        if (!(row.height?.rule === 'exact' && height > pageRoom)) {
          nextColumn();
          const headerHeight = r >= headerCount ? heights.slice(0, headerCount).reduce((a, b) => a + b, 0) : 0;
          if (headerHeight && headerHeight < flow.bottom - flow.top) flow.y += headerHeight;
        }
      }
      if (height > emptyPage() && row.height?.rule !== 'exact') recordReason('tableRowTextSet');
      const { markers, notes, reasons } = tableMarkers(block, r);
      placeMarkers(markers, notes);
      reasons.forEach((id) => recordReason(id));
      currentPage().body.push({ kind: 'row', block: index, row: r, y: flow.y, height });
      flow.y += Math.min(height, Math.max(room(), 0) + (flow.placedInColumn ? 0 : height));
      flow.placedInColumn = true;
    });
    flow.pendingSpaceAfter = 0;
  }

  /* ---------- sections ---------- */

  function enterSection(index: number) {
    const before = section();
    const last = flow.section;
    flow.section = index;
    const s = section();
    if (flow.page === 0) {
      startPage(true);
      return;
    }
    const samePage = s.pageWidth === before.pageWidth && s.pageHeight === before.pageHeight;
    if (s.start === 'continuous' && samePage) {
      sharedPage.add(index).add(last);
      sectionFirstPage[index] = flow.page;
      sectionLastPage[index] = flow.page;
      return;
    }
    if (s.start === 'nextColumn' && samePage && flow.column + 1 < s.columns.length) {
      sharedPage.add(index).add(last);
      nextColumn();
      sectionFirstPage[index] = flow.page;
      return;
    }
    const nextNumber = s.firstNumber ?? flow.pageNumber + 1;
    const needsBlank = (s.start === 'evenPage' && nextNumber % 2 === 1) || (s.start === 'oddPage' && nextNumber % 2 === 0);
    if (needsBlank) {
      flow.section = last;
      startPage(false, true);
      sharedPage.add(index).add(last);
      flow.section = index;
    }
    startPage(true);
  }

  /* ---------- the pass ---------- */

  const blocks = model.blocks;
  try {
    if (model.unsupported) {
      flow.section = 0;
      startPage(true);
      recordItemReason(model.unsupported);
    }
    let i = 0;
    while (i < blocks.length) {
      const block = blocks[i];
      if (block.kind !== 'unsupported' && block.section !== flow.section || flow.page === 0) {
        enterSection(block.kind === 'unsupported' ? flow.section : block.section);
      }
      if (block.kind === 'unsupported') {
        recordItemReason(block.reason, true);
        i++;
        continue;
      }
      // A chain of keep-with-next paragraphs moves on whole when it and what follows do not fit.
      let end = i;
      while (end < blocks.length && blocks[end].kind === 'paragraph' && (blocks[end] as Paragraph).properties.keepNext && blocks[end + 1]?.kind !== 'unsupported'
        && (blocks[end + 1] as Paragraph | undefined)?.section === block.section) end++;
      if (end > i && flow.placedInColumn) {
        let needed = 0;
        for (let k = i; k < end; k++) {
          const para = blocks[k] as Paragraph;
          needed += spaceBefore(para, blocks[k - 1]) + breakLines(para, columnWidth(), measurer, lineContext()).reduce((s, l) => s + l.height, 0);
        }
        if (blocks[end]) needed += neededHeight(blocks[end], blocks[end - 1]);
        const pageRoom = flow.bottom - flow.top;
        if (needed > room() + TOLERANCE && needed <= pageRoom + TOLERANCE) {
          if (++restarts > MAX_RESTARTS) throw new Error('The layout kept returning to earlier blocks');
          nextColumn();
        }
      }
      if (block.kind === 'paragraph') placeParagraph(i, block, blocks[i - 1], blocks[i + 1]);
      else placeTable(i, block);
      i++;
    }
    if (flow.page === 0) startPage(true);
    result.pageCount = flow.page;
  } catch (error) {
    if (!(error instanceof StopPass)) throw error;
    result.stoppedAt = error.reason;
    const page = currentPage();
    if (page && !page.guesses.includes(error.reason.text)) page.guesses.push(error.reason.text);
  }

  if (result.pageCount !== undefined) {
    model.sections.forEach((_, index) => {
      const first = sectionFirstPage[index];
      const last = sectionLastPage[index];
      const holdsBlock = blocks.some((b) => b.kind !== 'unsupported' && b.section === index);
      if (first !== undefined && last !== undefined && holdsBlock && !sharedPage.has(index)) result.sectionPageCounts[index] = last - first + 1;
      else result.sectionPageCounts[index] = undefined;
    });
  }
  for (const [bookmark, keys] of model.relativeReferences) {
    const place = result.places.get(bookmark);
    result.relativePositions.set(bookmark, keys.map((key) => {
      const own = result.places.get(key);
      if (!place || !own) return '';
      return place.page !== own.page ? `on page ${place.text}` : place.order < own.order ? 'above' : 'below';
    }));
  }
  result.pages.forEach((page, i) => page.guesses.forEach((text) => result.guesses.push({ reason: text, page: i + 1 })));
  return result;
}

// One layout pass: pours the blocks of the document model into pages, columns and sections with
// headers and footers, footnotes below the text, endnotes, keep rules, widow and orphan control,
// tables across pages and drawings that text flows around, and records where every marker lands.
import { placeDrawing, readDrawing, spansBeside, type PlacedDrawing } from './drawings';
import { breakLines, type Line, type LineContext, type Room } from './lines';
import type { MathFont } from './equations/mathFont';
import type { Measurer } from './metrics/measurer';
import type { Block, FieldItem, NoteReference, Paragraph, Table } from './model/content';
import { itemsOf, type DocumentModel } from './model/readModel';
import type { HeaderKind, Section } from './model/sections';
import { chainProperties, styleChain } from './model/styles';
import { PAGE_NUMBER_FORMATS, withCapitals, writeNumber } from './numberFormats';
import { createPageNoteNumbers } from './pageNotes';
import { reason, type Reason, type ReasonId } from './reasons';
import { cellContents, contentHeight, rowHeights, splitCells, tableHeight, type CellLines, type RowContext } from './tableRows';
import { readTable, type TableModel } from './tables';

const TOLERANCE = 0.01;
const AUTO_SPACING = 14;
/** Every restart tightens a constraint, so a pass needs few; reaching this many is a fault in the layout. */
export const MAX_RESTARTS = 2000;
/** Word numbers no page past this; a count beyond it means the layout is not making progress. */
const MAX_PAGES = 100_000;

export interface Place {
  page: number;
  pageNumber: number;
  text: string;
  section: number;
  order: number;
}

export type BodyEntry =
  | { kind: 'line'; block: number; text: string; x: number; y: number; width: number; height: number; textWidth: number }
  | { kind: 'row'; block: number; row: number; y: number; height: number };

export interface PageRecord {
  pageNumber?: string;
  section: number;
  width: number;
  height: number;
  textRunsDown?: boolean;
  header?: HeaderKind;
  footer?: HeaderKind;
  body: BodyEntry[];
  footnotes: { noteNumber: string; content: string }[];
  endnotes: { noteNumber: string; content: string }[];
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
  /** the most restarts a pass may make before it counts as a fault */
  maxRestarts?: number;
  /** a font's average character width in points, where the width tables know it */
  averageWidth?: LineContext['averageWidth'];
}

class StopPass extends Error {
  constructor(readonly reason: Reason) {
    super(reason.text);
  }
}

/** Layout returns to the snapshot taken before a block, with a constraint tightened. */
class Restart {
  constructor(readonly item: number) {}
}

/** A trial height for evened-out columns that does not hold the section on its page. */
class ColumnsOverflow {}

/** One thing the flow places: a body block, or the endnote separator and endnotes placed after a section. */
interface FlowItem {
  block: Block;
  section: number;
  story: 'body' | 'endnoteSeparator' | 'endnote';
  /** the number an endnote's own mark shows */
  noteLabel?: string;
  /** where the body's blocks of the section end, for items that close a section */
}

interface NoteLine {
  line: Line;
  /** the space above it, from the paragraph before inside the note area */
  gap: number;
  /** the note it belongs to, and whether it opens one */
  label: string;
  opens: boolean;
  /** the lines with keep or widow rules that must stay together at the note's start */
  minimum: number;
  /** the space before and after the note paragraph the line is in, for the notes either side */
  spaceBefore: number;
  spaceAfter: number;
}

/** The lines of a note still to be placed on a later page. */
interface NoteRest {
  label: string;
  lines: NoteLine[];
}

/** Everything the layout of one point of the flow depends on; copied whole as a snapshot. */
interface Flow {
  page: number;
  pageNumber: number;
  /** a continuous section's own start number, counted as the number of the page it began on */
  pendingRestart?: number;
  section: number;
  /** something of the current section was placed */
  sectionPlaced: boolean;
  top: number;
  bottom: number;
  y: number;
  column: number;
  columnTop: number;
  placedInColumn: boolean;
  /** the deepest position reached in the columns of the page */
  deepest: number;
  /** the deepest position reached in the columns before the current one */
  earlierColumns: number;
  usedColumnBreak: boolean;
  /** height of the note area at the bottom of this page */
  notes: number;
  notesOnPage: number;
  /** the last note line on the page, that the next note is spaced from */
  noteAbove?: NoteLine;
  noteSection: number;
  /** the part of a note that goes on from this page to the next */
  continuesToNext?: NoteRest;
  /** notes whose references are on this page but which wait for the next one */
  held: NoteReference[];
  pendingSpaceAfter: number;
  /** the space after a section break's paragraph, carried into the column the next section starts in */
  carriedSpace?: number;
  drawings: PlacedDrawing[];
  /** the item at which the snapshot was taken */
  item: number;
  noteCounter: number;
  order: number;
  /** per heading level, the number of the last heading placed */
  chapters: Record<number, string>;
  inEndnotes: boolean;
  lastStyle?: string;
}

interface Snapshot {
  flow: Flow;
  pages: number;
  body: number;
  footnotes: number;
  endnotes: number;
  guesses: number;
}

const copyFlow = (flow: Flow): Flow => ({ ...flow, held: [...flow.held], drawings: [...flow.drawings], chapters: { ...flow.chapters } });

const HEADING = /^heading ([1-9])$/i;

/** Lays the whole document out once. */
export function layOutPass(model: DocumentModel, options: PassOptions): PassResult {
  const { measurer } = options;
  const maxRestarts = options.maxRestarts ?? MAX_RESTARTS;
  const result: PassResult = {
    bookmarks: new Map(), places: new Map(), bookmarkNumbers: new Map(), relativePositions: new Map(),
    sectionPageCounts: [], pages: [], guesses: [],
  };
  const previous = options.previous;
  const sectionFirstPage: number[] = [];
  const sectionLastPage: number[] = [];
  const sharedPage = new Set<number>();
  /** place keys in the order they were placed, so a restart can take back what came after its snapshot */
  const placedKeys: string[] = [];
  const noteKeys = new Map<NoteReference, string>();
  let restarts = 0;

  /* Constraints: each restart tightens one, and none is ever loosened within the pass. */
  const reservedNotes = new Map<number, number>();
  const earliest = new Map<number, number>();
  let evenColumns: { page: number; limit: number } | undefined;

  const items = flowItems(model);
  const snapshots: Snapshot[] = [];
  /** per item, where each of its lines or rows was placed (page and column) */
  const placedAt: number[][] = [];
  const pageFirstItem: number[] = [];

  const flow: Flow = {
    page: 0, pageNumber: 0, section: 0, sectionPlaced: false, top: 0, bottom: 0, y: 0, column: 0, columnTop: 0, placedInColumn: false,
    deepest: 0, earlierColumns: 0, usedColumnBreak: false, notes: 0, notesOnPage: 0, noteSection: 0, held: [], pendingSpaceAfter: 0, drawings: [],
    item: 0, noteCounter: 0, order: 0, chapters: {}, inEndnotes: false,
  };
  const section = () => model.sections[flow.section] ?? model.sections[model.sections.length - 1];
  const currentPage = () => result.pages[flow.page - 1];
  const position = () => flow.page * 64 + flow.column;
  let noteLabel = '';

  function takeSnapshot(item: number): Snapshot {
    const page = currentPage();
    return {
      flow: copyFlow({ ...flow, item }), pages: result.pages.length,
      body: page?.body.length ?? 0, footnotes: page?.footnotes.length ?? 0, endnotes: page?.endnotes.length ?? 0, guesses: page?.guesses.length ?? 0,
    };
  }

  function restore(snapshot: Snapshot) {
    for (const key of Object.keys(flow)) Reflect.deleteProperty(flow, key);
    Object.assign(flow, copyFlow(snapshot.flow));
    result.pages.length = snapshot.pages;
    const page = currentPage();
    if (page) {
      page.body.length = snapshot.body;
      page.footnotes.length = snapshot.footnotes;
      page.endnotes.length = snapshot.endnotes;
      page.guesses.length = snapshot.guesses;
    }
    while (placedKeys.length > snapshot.flow.order) {
      const key = placedKeys.pop()!;
      result.places.delete(key);
      result.bookmarks.delete(key);
      result.bookmarkNumbers.delete(key);
    }
  }

  function restartAt(item: number): never {
    if (++restarts > maxRestarts) throw new Error(`The page layout returned to earlier blocks more than ${maxRestarts} times in one pass`);
    throw new Restart(item);
  }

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

  const defaultSize = chainProperties(styleChain(model.styles, model.styles.defaultParagraphStyle)).run.size ?? model.styles.runDefaults.size ?? 10;
  const characterGrid = (s: Section): LineContext['characterGrid'] => {
    if (!s.characterGrid) return undefined;
    const { space, snapsToCharacters } = s.characterGrid;
    // Characters snap to cells one default character wide, widened by the grid's space.
    return snapsToCharacters ? { space, pitch: defaultSize + space } : { space };
  };
  const lineContext = (): LineContext => ({
    fieldText,
    ...(section().characterGrid ? { characterGrid: characterGrid(section())! } : {}),
    ...(model.feLayout ? { feLayout: true } : {}),
    ...(options.averageWidth ? { averageWidth: options.averageWidth } : {}),
    decimalSymbol: model.decimalSymbol,
    noteText: (ref) => (ref.id === '' ? noteLabel : labelOf(ref)),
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

  /* ---------- page numbers ---------- */

  function pageText(s: Section, n: number): string {
    let text = writeNumber(PAGE_NUMBER_FORMATS, s.numberFormat, n);
    if (text === undefined) {
      recordReason('pageNumberFormatIsnt');
      text = String(n);
    }
    const chapter = s.chapters ? flow.chapters[s.chapters.level] : undefined;
    return chapter !== undefined ? `${chapter}${s.chapters!.separator}${text}` : text;
  }

  /** A heading of a level chapter numbering may count: its style's name is "heading n". */
  function headingLevel(paragraph: Paragraph): number | undefined {
    for (const style of styleChain(model.styles, paragraph.style)) {
      const match = HEADING.exec(style.name ?? '');
      if (match) return Number(match[1]);
    }
    return undefined;
  }

  /* ---------- pages ---------- */

  function headerKind(s: Section, firstOfSection: boolean, pageNumber: number, map: Partial<Record<HeaderKind, string>>): HeaderKind | undefined {
    const kind: HeaderKind = firstOfSection && s.titlePage ? 'first' : model.evenAndOddHeaders && pageNumber % 2 === 0 ? 'even' : 'default';
    return map[kind] !== undefined ? kind : undefined;
  }

  const storyHeights = new Map<string, number>();
  function storyHeight(blocks: Block[] | undefined, width: number, key?: string): number {
    const cached = key === undefined ? undefined : storyHeights.get(key);
    if (cached !== undefined) return cached;
    let height = 0;
    let after = 0;
    blocks?.forEach((block, i) => {
      if (block.kind === 'table') {
        height += after + tableHeight(block, width, rows);
        after = 0;
      }
      if (block.kind !== 'paragraph') return;
      height += i === 0 ? 0 : Math.max(after, block.properties.spaceBefore ?? 0);
      for (const line of breakLines(block, width, measurer, lineContext())) height += line.height;
      after = block.properties.spaceAfter ?? 0;
    });
    const hasFields = [...itemsOf(blocks ?? [])].some((item) => item.kind === 'field');
    if (key !== undefined && !hasFields) storyHeights.set(key, height);
    return height;
  }

  function startPage(firstOfSection: boolean, blank = false) {
    if (evenColumns && flow.page >= evenColumns.page) throw new ColumnsOverflow();
    const s = section();
    const first = firstOfSection || (!flow.sectionPlaced && !blank);
    const restart = first && s.firstNumber !== undefined;
    if (restart) flow.pageNumber = s.firstNumber!;
    else if (flow.pendingRestart !== undefined) flow.pageNumber = flow.pendingRestart + 1;
    else flow.pageNumber++;
    delete flow.pendingRestart;
    flow.page++;
    if (!Number.isFinite(flow.pageNumber) || flow.page > MAX_PAGES) throw new Error('Pages were counted past any document');
    const textWidth = s.pageWidth - s.marginLeft - s.marginRight - s.gutter;
    const header = headerKind(s, first, flow.pageNumber, s.headers);
    const footer = headerKind(s, first, flow.pageNumber, s.footers);
    const page: PageRecord = { section: flow.section, width: s.pageWidth, height: s.pageHeight, body: [], footnotes: [], endnotes: [], guesses: [] };
    if (s.textRunsDown) page.textRunsDown = true;
    if (!s.chapters) page.pageNumber = pageText(s, flow.pageNumber);
    if (header) page.header = header;
    if (footer) page.footer = footer;
    result.pages.push(page);
    pageFirstItem[flow.page] = flow.item;
    const headerId = header && s.headers[header];
    const footerId = footer && s.footers[footer];
    const headerHeight = headerId && !blank ? storyHeight(model.headers.get(headerId), textWidth, `h ${headerId} ${flow.section}`) : 0;
    const footerHeight = footerId && !blank ? storyHeight(model.footers.get(footerId), textWidth, `f ${footerId} ${flow.section}`) : 0;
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
    sectionFirstPage[flow.section] ??= flow.page;
    sectionLastPage[flow.section] = flow.page;
    if (!blank) placeCarriedNotes();
    if (flow.inEndnotes && !blank && model.endnotes.continuationSeparator) {
      flow.y += storyHeight(model.endnotes.continuationSeparator, columnWidth(), 'endnote continuation');
    }
  }

  function nextColumn() {
    flow.deepest = Math.max(flow.deepest, flow.y);
    if (flow.column + 1 < section().columns.length) {
      flow.earlierColumns = flow.deepest;
      flow.column++;
      flow.y = flow.columnTop;
      flow.placedInColumn = false;
    } else startPage(false);
  }

  const columnWidth = () => section().columns[flow.column] ?? section().columns[0] ?? 0;
  function columnX(): number {
    const s = section();
    const widths = s.columns.slice(0, flow.column).reduce((a, b) => a + b, 0);
    const spaces = s.columnSpaces.slice(0, flow.column).reduce((a, b) => a + b, 0);
    return s.marginLeft + s.gutter + widths + spaces;
  }
  const noteArea = () => Math.max(flow.notes, reservedNotes.get(flow.page) ?? 0);
  function columnBottom(): number {
    const bottom = flow.bottom - noteArea();
    return evenColumns && evenColumns.page === flow.page ? Math.min(bottom, evenColumns.limit) : bottom;
  }
  const room = () => columnBottom() - flow.y;

  /* ---------- markers ---------- */

  function placeMarkers(markers: readonly string[], notes: readonly NoteReference[]) {
    for (const marker of markers) {
      let key = marker;
      const note = notes.find((n) => marker === `${n.note} ${n.id}`);
      if (note) {
        key = noteKeys.get(note) ?? `${note.note} ${++flow.noteCounter}`;
        noteKeys.set(note, key);
      }
      if (result.places.has(key)) continue;
      const text = pageText(section(), flow.pageNumber);
      result.places.set(key, { page: flow.page, pageNumber: flow.pageNumber, text, section: flow.section, order: flow.order++ });
      placedKeys.push(key);
      if (!key.startsWith('field ') && !note) {
        result.bookmarks.set(key, text);
        result.bookmarkNumbers.set(key, flow.pageNumber);
      }
    }
  }

  /* ---------- footnotes ---------- */

  const pageNoteNumber = createPageNoteNumbers(model, previous);
  const labelOf = (ref: NoteReference) => ref.label ?? (ref.number !== undefined ? String(ref.number) : pageNoteNumber(ref) ?? '');

  // A note's lines hold within a pass: its number and fields show what the pass before found.
  const noteLineCache = new Map<NoteReference, { width: number; lines: NoteLine[] }>();
  function noteLines(ref: NoteReference): NoteLine[] {
    const cached = noteLineCache.get(ref);
    if (cached && cached.width === columnWidth()) return cached.lines;
    const lines = breakNote(ref);
    noteLineCache.set(ref, { width: columnWidth(), lines });
    return lines;
  }

  function breakNote(ref: NoteReference): NoteLine[] {
    const blocks = (ref.note === 'footnote' ? model.footnotes : model.endnotes).notes.get(ref.id) ?? [];
    const label = labelOf(ref);
    noteLabel = label;
    const lines: NoteLine[] = [];
    let after = 0;
    blocks.forEach((block, b) => {
      if (block.kind === 'table') {
        // A table in a note takes the note area row by row, each row whole.
        noteTableRows(block).forEach((line, r) => lines.push({
          line, label, opens: b === 0 && r === 0, minimum: b === 0 && r === 0 ? 1 : 0,
          gap: r === 0 && b > 0 ? after : 0, spaceBefore: 0, spaceAfter: 0,
        }));
        after = 0;
        return;
      }
      if (block.kind !== 'paragraph') return;
      const broken = breakLines(block, columnWidth(), measurer, lineContext());
      const minimum = b === 0 ? minimumLines(block, broken) : 0;
      broken.forEach((line, i) => lines.push({
        line, label, opens: b === 0 && i === 0, minimum: b === 0 && i === 0 ? minimum : 0,
        gap: i === 0 && b > 0 ? Math.max(after, block.properties.spaceBefore ?? 0) : 0,
        spaceBefore: block.properties.spaceBefore ?? 0, spaceAfter: block.properties.spaceAfter ?? 0,
      }));
      after = block.properties.spaceAfter ?? 0;
    });
    return lines;
  }

  /** Each row of a table in a note as one line of the note: its height, and the markers and text of its cells. */
  function noteTableRows(block: Table): Line[] {
    const table = tableModel(block);
    const cells = cellContents(table, columnWidth(), rows);
    return rowHeights(table, cells).map((height, r) => {
      const cellLines = cells[r].flatMap((cell) => cell.lines.map((l) => l.line));
      return {
        height, markers: cellLines.flatMap((l) => l.markers), notes: [], text: cellLines.map((l) => l.text).join(' '),
        textWidth: 0, start: 0, reasons: cellLines.flatMap((l) => l.reasons),
      };
    });
  }

  const separatorHeight = (continuation: boolean) => {
    const story = continuation ? model.footnotes.continuationSeparator ?? model.footnotes.separator : model.footnotes.separator;
    return story ? storyHeight(story, columnWidth(), continuation ? 'footnote continuation' : 'footnote separator') : 0;
  };
  const heightOf = (lines: readonly NoteLine[]) => lines.reduce((sum, l) => sum + l.gap + l.line.height, 0);
  /** Notes are spaced like paragraphs: the space between the note above and the one that opens below it. */
  function spaceBetweenNotes(above: NoteLine | undefined, below: NoteLine | undefined): number {
    if (!above || !below?.opens) return 0;
    return model.addsParagraphSpacing ? above.spaceAfter + below.spaceBefore : Math.max(above.spaceAfter, below.spaceBefore);
  }

  /** How many of a note's lines fit in a height: at least its first block's minimum, else none. */
  function fittingNoteLines(lines: readonly NoteLine[], height: number): number {
    let used = 0;
    let count = 0;
    for (const l of lines) {
      if (used + l.gap + l.line.height > height + TOLERANCE) break;
      used += l.gap + l.line.height;
      count++;
    }
    const minimum = lines[0]?.minimum ?? 0;
    if (lines[0]?.opens && count < minimum) return 0;
    // Widow control inside the note: a single line never goes on alone.
    if (count === lines.length - 1 && count > 1 && lines[0]?.opens && minimum > 1) count--;
    return count;
  }

  function putNoteLines(lines: readonly NoteLine[], continued: boolean) {
    const page = currentPage();
    for (const l of lines) {
      placeMarkers(l.line.markers, l.line.notes);
      l.line.reasons.forEach((id) => recordReason(id));
    }
    flow.notes += spaceBetweenNotes(flow.noteAbove, lines[0]) + heightOf(lines);
    if (lines.length) flow.noteAbove = lines[lines.length - 1];
    const content = lines.map((l) => l.line.text).join(' ');
    const last = page.footnotes[page.footnotes.length - 1];
    if (!lines[0]?.opens && last && continued) last.content += ` ${content}`;
    else page.footnotes.push({ noteNumber: lines[0]?.label ?? '', content });
  }

  /** At the top of a page: the note continued from the page before, under its separator, then notes held back. */
  function placeCarriedNotes() {
    const carried = flow.continuesToNext;
    delete flow.continuesToNext;
    const held = flow.held;
    flow.held = [];
    const area = () => flow.bottom - flow.top - flow.notes;
    if (carried) {
      const separator = separatorHeight(true);
      let count = fittingNoteLines(carried.lines, area() - separator);
      if (count === 0) {
        // A line of a note taller than the page still goes on it, or nothing would ever move on.
        recordReason('footnoteLineTallerPage');
        count = 1;
      }
      flow.notes += separator;
      flow.notesOnPage++;
      putNoteLines(carried.lines.slice(0, count), true);
      if (count < carried.lines.length) flow.continuesToNext = { label: carried.label, lines: carried.lines.slice(count) };
    }
    for (const ref of held) {
      const lines = noteLines(ref);
      if (flow.continuesToNext) {
        flow.held.push(ref);
        continue;
      }
      const separator = flow.notesOnPage === 0 ? separatorHeight(false) : 0;
      const count = Math.max(1, fittingNoteLines(lines, area() - separator - spaceBetweenNotes(flow.noteAbove, lines[0])));
      flow.notes += separator;
      flow.notesOnPage++;
      putNoteLines(lines.slice(0, count), false);
      if (count < lines.length) flow.continuesToNext = { label: labelOf(ref), lines: lines.slice(count) };
    }
  }

  interface NotePlan {
    /** the height the notes take on this page, separator included */
    height: number;
    /** lines of the last note that stay on this page when it is split */
    split?: number;
    hold?: boolean;
  }

  /** What a line's footnotes need on this page, with the last one split to fit in `space` when it must be. */
  function planNotes(line: Line, space: number): NotePlan | undefined {
    const refs = line.notes.filter((n) => n.note === 'footnote');
    if (!refs.length) return { height: 0 };
    if (flow.continuesToNext) return { height: 0, hold: true };
    const separator = flow.notesOnPage === 0 ? separatorHeight(false) : 0;
    const all = refs.map(noteLines);
    // The space above each note, from the one before it on the page.
    const gaps = all.map((lines, i) => spaceBetweenNotes(i === 0 ? flow.noteAbove : all[i - 1].at(-1), lines[0]));
    const whole = separator + all.reduce((sum, lines, i) => sum + gaps[i] + heightOf(lines), 0);
    if (whole <= space + TOLERANCE) return { height: whole };
    const before = separator + all.slice(0, -1).reduce((sum, lines, i) => sum + gaps[i] + heightOf(lines), 0) + gaps[all.length - 1];
    const lastLines = all[all.length - 1];
    const count = fittingNoteLines(lastLines, space - before);
    if (count === 0) return undefined;
    return { height: before + heightOf(lastLines.slice(0, count)), split: count };
  }

  /* ---------- paragraphs ---------- */

  const sameList = (a: Paragraph, b: Block | undefined) => b?.kind === 'paragraph' && !!a.list && a.list.numId === b.list?.numId;
  const sameStyle = (a: Paragraph, b: Block | undefined): b is Paragraph => b?.kind === 'paragraph' && b.style === a.style;
  /** The space after a paragraph as it is given, before the paragraph below it is known. */
  const givenSpaceAfter = (props: Paragraph['properties']) => (props.autoSpaceAfter ? AUTO_SPACING : props.spaceAfter ?? 0);

  function spaceBefore(paragraph: Paragraph, previousBlock: Block | undefined): number {
    const props = paragraph.properties;
    let before = props.autoSpaceBefore ? AUTO_SPACING : props.spaceBefore ?? 0;
    if (props.autoSpaceBefore && (previousBlock === undefined || sameList(paragraph, previousBlock))) before = 0;
    if (props.contextualSpacing && sameStyle(paragraph, previousBlock)) before = 0;
    // The paragraph above that drops its space after for this one takes that much off this one's space before.
    if (sameStyle(paragraph, previousBlock) && previousBlock.properties.contextualSpacing && !model.addsParagraphSpacing) {
      before = Math.max(0, before - givenSpaceAfter(previousBlock.properties));
    }
    return before;
  }

  function spaceAfter(paragraph: Paragraph, next: Block | undefined): number {
    const props = paragraph.properties;
    if (props.contextualSpacing && sameStyle(paragraph, next)) return 0;
    if (props.autoSpaceAfter && sameList(paragraph, next)) return 0;
    return givenSpaceAfter(props);
  }

  function gapBefore(paragraph: Paragraph, previousBlock: Block | undefined): number {
    const before = spaceBefore(paragraph, previousBlock);
    if (!flow.placedInColumn) {
      // Space before is dropped at the top of a column, unless a continuous section break carried space into it.
      if (flow.carriedSpace === undefined) return 0;
      return model.addsParagraphSpacing ? flow.carriedSpace + before : Math.max(flow.carriedSpace, before);
    }
    return model.addsParagraphSpacing ? flow.pendingSpaceAfter + before : Math.max(flow.pendingSpaceAfter, before);
  }

  interface Fit {
    count: number;
    plans: NotePlan[];
  }

  /** How many of the lines from `from` fit in the room left, footnotes included. */
  function fittingLines(lines: Line[], from: number, gap: number): Fit {
    let used = gap;
    let notes = 0;
    const plans: NotePlan[] = [];
    for (let i = from; i < lines.length; i++) {
      const line = lines[i];
      const below = line.spacingBelow ?? 0;
      const plan = planNotes(line, room() - used - line.height - notes);
      if (!plan) break;
      const hangs = flow.notesOnPage === 0 && notes + plan.height === 0 ? below : 0;
      if (used + line.height - hangs + notes + plan.height > room() + TOLERANCE) break;
      used += line.height;
      notes += plan.height;
      plans.push(plan);
      if (line.breakAfter || plan.split !== undefined) break;
    }
    return { count: plans.length, plans };
  }

  function placeLine(item: number, line: Line, gap: number, plan: NotePlan | undefined, x: number) {
    flow.y += gap;
    placeMarkers(line.markers, line.notes);
    currentPage().body.push({ kind: 'line', block: item, text: line.text, x, y: flow.y, width: columnWidth(), height: line.height, textWidth: line.textWidth });
    (placedAt[item] ??= []).push(position());
    for (const id of line.reasons) recordReason(id);
    flow.y += line.height;
    flow.deepest = Math.max(flow.deepest, flow.y);
    flow.placedInColumn = true;
    flow.sectionPlaced = true;
    delete flow.carriedSpace;
    placeNotes(line, plan);
  }

  /** The reasons a footnote's own blocks carry, recorded on the page of its reference. */
  function recordNoteReasons(ref: NoteReference) {
    for (const block of model.footnotes.notes.get(ref.id) ?? []) {
      const found = block.kind === 'unsupported' ? block.reason : block.unsupported;
      if (found) recordItemReason(found, block.kind === 'unsupported');
    }
  }

  /** Puts a placed line's footnotes in the note area, or holds them for the next page. */
  function placeNotes(line: Line, plan: NotePlan | undefined) {
    const refs = line.notes.filter((n) => n.note === 'footnote');
    if (!refs.length) return;
    refs.forEach(recordNoteReasons);
    if (plan?.hold || flow.continuesToNext) {
      flow.held.push(...refs);
      return;
    }
    const notesBefore = noteArea();
    if (flow.notesOnPage === 0) flow.notes += separatorHeight(false);
    refs.forEach((ref, r) => {
      const lines = noteLines(ref);
      const keep = r === refs.length - 1 && plan?.split !== undefined ? plan.split : lines.length;
      flow.notesOnPage++;
      putNoteLines(lines.slice(0, keep), false);
      if (keep < lines.length) flow.continuesToNext = { label: labelOf(ref), lines: lines.slice(keep) };
    });
    // Notes sit below all the columns: one that grows the area under text already in an earlier column lays the page out again.
    if (flow.column > 0 && noteArea() > notesBefore + TOLERANCE && flow.bottom - noteArea() < flow.earlierColumns - TOLERANCE) {
      reservedNotes.set(flow.page, noteArea());
      restartAt(pageFirstItem[flow.page] ?? flow.item);
    }
  }

  function minimumLines(paragraph: Paragraph, lines: Line[]): number {
    const props = paragraph.properties;
    if (props.keepLines || (props.widowControl && lines.length <= 3)) return lines.length;
    return props.widowControl ? Math.min(2, lines.length) : 1;
  }

  /** Floating drawings anchored in the paragraph, placed on the page against it. */
  function placeDrawings(paragraph: Paragraph, top: number, firstLine: Line | undefined) {
    const s = section();
    for (const item of paragraph.content) {
      if (item.kind !== 'drawing' || item.inline) continue;
      const drawing = readDrawing(item);
      if (!drawing || drawing.type !== 'floating') continue;
      const reasons = [...drawing.reasons];
      const placed = placeDrawing(drawing, {
        pageWidth: s.pageWidth, pageHeight: s.pageHeight,
        margins: { left: s.marginLeft + s.gutter, right: s.marginRight, top: s.marginTop, bottom: s.marginBottom },
        column: { x: columnX(), width: columnWidth() }, paragraphTop: top,
        line: { top, height: firstLine?.height ?? 0 }, character: columnX(), odd: flow.pageNumber % 2 === 1,
      }, reasons);
      reasons.forEach((id) => recordReason(id));
      flow.drawings.push(placed);
    }
  }

  /**
   * The room of each line beside the drawings on the page: the widest span left, in column
   * coordinates. `shifts` receives how far a line must move down to find room at all.
   */
  function roomBeside(paragraph: Paragraph, plain: Line[], top: number, shifts: number[]): Room {
    const x = columnX();
    const width = columnWidth();
    const props = paragraph.properties;
    const column = { start: x + (props.indentLeft ?? 0), end: x + width - (props.indentRight ?? 0) };
    let y = top;
    return (index: number) => {
      const height = plain[Math.min(index, plain.length - 1)]?.height ?? 0;
      let shift = 0;
      for (let attempt = 0; attempt < 5; attempt++) {
        const { spans, moveTo } = spansBeside(y + shift, y + shift + height, column, flow.drawings);
        if (spans.length) {
          y += shift + height;
          shifts[index] = shift;
          const widest = spans.reduce((a, b) => (b.end - b.start > a.end - a.start ? b : a));
          if (widest.start <= column.start + TOLERANCE && widest.end >= column.end - TOLERANCE) return width;
          return { start: widest.start - x + (index === 0 && widest.start <= column.start + TOLERANCE ? props.firstLineIndent ?? 0 : 0), end: widest.end - x };
        }
        if (moveTo === undefined) break;
        shift = moveTo - y;
      }
      recordReason('linesBesideDrawingDont');
      y += height;
      shifts[index] = 0;
      return width;
    };
  }

  function linesOf(paragraph: Paragraph, top: number, shifts: number[]): Line[] {
    const plain = breakLines(paragraph, columnWidth(), measurer, lineContext());
    if (!flow.drawings.length) return plain;
    const bottom = top + plain.reduce((sum, l) => sum + l.height, 0);
    if (!flow.drawings.some((d) => d.keepOut.top < bottom && d.keepOut.bottom > top)) return plain;
    return breakLines(paragraph, roomBeside(paragraph, plain, top, shifts), measurer, lineContext());
  }

  function placeParagraph(index: number, paragraph: Paragraph, previousBlock: Block | undefined, next: Block | undefined) {
    if (paragraph.unsupported) recordItemReason(paragraph.unsupported);
    const props = paragraph.properties;
    if (props.pageBreakBefore && flow.placedInColumn) startPage(false);
    const level = headingLevel(paragraph);
    if (level !== undefined && paragraph.list) flow.chapters[level] = paragraph.list.text.trim().replace(/[.)\s]+$/, '');
    const hasDrawings = paragraph.content.some((item) => item.kind === 'drawing' && !item.inline);
    if (hasDrawings) {
      // A drawing goes with its paragraph: when not even the first line fits here, both move on.
      const first = breakLines(paragraph, columnWidth(), measurer, lineContext())[0];
      if (first && flow.placedInColumn && gapBefore(paragraph, previousBlock) + first.height > room() + TOLERANCE) nextColumn();
      placeDrawings(paragraph, flow.y + gapBefore(paragraph, previousBlock), first);
    }
    let shifts: number[] = [];
    let lines = linesOf(paragraph, flow.y + gapBefore(paragraph, previousBlock), shifts);
    let from = 0;
    let first = true;
    while (from < lines.length) {
      const top = suppressedTop(lines[from], paragraph);
      if (top !== lines[from]) lines = [...lines.slice(0, from), top, ...lines.slice(from + 1)];
      const gap = first ? gapBefore(paragraph, previousBlock) : 0;
      const fit = fittingLines(lines, from, gap + (shifts[from] ?? 0));
      let count = fit.count;
      const rest = lines.length - from;
      if (count < rest) {
        if (props.keepLines && first && flow.placedInColumn) count = 0;
        else if (props.widowControl) {
          if (rest - count === 1 && count > 1) count--;
          else if (rest - count === 1 && count === 1 && first && flow.placedInColumn) count = 0;
          if (first && count === 1 && rest > 1 && flow.placedInColumn) count = 0;
        }
      }
      if (count === 0 && !flow.placedInColumn) {
        count = 1;
        if (lines[from].height > flow.bottom - flow.top + TOLERANCE && lines[from].notes.length) recordReason('lineFootnoteTallerPage');
      }
      for (let i = 0; i < count; i++) {
        const line = lines[from + i];
        const plan = fit.plans[i] ?? planNotes(line, Number.POSITIVE_INFINITY);
        const forced = fit.plans[i] === undefined && flow.placedInColumn === false;
        placeLine(index, line, (i === 0 ? gap : 0) + (shifts[from + i] ?? 0), forced ? squeezeNotes(line) : plan, columnX() + line.start);
      }
      from += count;
      first = false;
      const last = lines[from - 1];
      if (from < lines.length || last?.breakAfter) {
        if (last?.breakAfter === 'column') {
          flow.usedColumnBreak = true;
          nextColumn();
        } else if (from < lines.length || last?.breakAfter === 'page') nextColumn();
        if (from < lines.length && hasDrawings) {
          // The rest of the paragraph is laid out afresh beside the drawings of its new column.
          shifts = [];
          const restLines = linesOf(paragraph, flow.y, shifts);
          if (restLines !== lines) {
            lines = [...lines.slice(0, from), ...restLines.slice(from)];
            shifts = [...Array(from).fill(0), ...shifts.slice(from)];
          }
        }
      }
    }
    flow.pendingSpaceAfter = spaceAfter(paragraph, next);
    flow.lastStyle = paragraph.style;
  }

  /**
   * Where the document suppresses the space above a page's first line, that line, when its height
   * is exact or at least a height, loses part of it (on a document grid Word's rule is unknown).
   */
  function suppressedTop(line: Line, paragraph: Paragraph): Line {
    const spacing = paragraph.properties.lineSpacing;
    if (!model.suppressesTopSpacing || flow.placedInColumn || flow.column > 0 || !spacing || spacing.rule === 'multiple') return line;
    if (section().linePitch !== undefined) {
      recordReason('firstLinePageColumn');
      return line;
    }
    const height = spacing.height ?? line.height;
    const loss = Math.max(0, spacing.rule === 'exact' ? 0.8 * height - 9.6 : height - 9.6);
    return loss > 0 ? { ...line, height: Math.max(0, line.height - loss) } : line;
  }

  /** A line placed alone at the top of a column: its notes take what room there is, at least a line. */
  function squeezeNotes(line: Line): NotePlan | undefined {
    const refs = line.notes.filter((n) => n.note === 'footnote');
    if (!refs.length || flow.continuesToNext) return refs.length ? { height: 0, hold: true } : undefined;
    const plan = planNotes(line, room() - line.height);
    if (plan) return plan;
    recordReason('lineFootnoteTallerPage');
    return { height: 0, split: 1 };
  }

  /* ---------- keep with next ---------- */

  /** How many of a block's first lines or rows must share a page with a chain kept with it. */
  function keptPart(block: Block): number {
    if (block.kind === 'paragraph') {
      const lines = breakLines(block, columnWidth(), measurer, lineContext());
      const props = block.properties;
      if (props.keepLines || (props.widowControl && lines.length <= 3)) return lines.length;
      return props.widowControl ? Math.min(2, lines.length) : 1;
    }
    if (block.kind === 'table') {
      const headers = block.rows.findIndex((r) => !r.header);
      return Math.max(1, headers < 0 ? block.rows.length : headers + 1);
    }
    return 0;
  }

  const keepsWithNext = (item: FlowItem | undefined) =>
    item !== undefined && item.block.kind === 'paragraph' && (item.story === 'endnoteSeparator' || !!item.block.properties.keepNext);

  /**
   * After a keep-with-next chain and the next block's first part are placed: when they ended up
   * apart and the chain did not start at the top of a column, the chain must start a column later.
   */
  function checkKeptChain(start: number, end: number, startedAtTop: boolean) {
    const next = items[end];
    if (startedAtTop || !next || next.section !== items[start].section) return;
    const chainEnd = placedAt[end - 1]?.[placedAt[end - 1].length - 1];
    const nextPart = placedAt[end]?.[keptPart(next.block) - 1] ?? placedAt[end]?.[placedAt[end].length - 1];
    const chainStart = placedAt[start]?.[0];
    if (chainEnd === undefined || nextPart === undefined || chainStart === undefined) return;
    if (nextPart === chainStart) return;
    const later = chainStart + 1;
    if ((earliest.get(start) ?? 0) >= later) return;
    earliest.set(start, later);
    restartAt(start);
  }

  /* ---------- tables ---------- */

  function tableModel(block: Table): TableModel {
    const table = readTable(block, model.styles);
    for (const id of table.reasons) recordReason(id);
    return table;
  }

  /** What the table rows are measured with, their reasons recorded on the page. */
  const rows: RowContext = { measurer, styles: model.styles, context: lineContext, reason: (id) => recordReason(id) };

  const rowNotes = (cells: CellLines[]) => cells.flatMap((cell) => cell.lines.map((l) => l.line).filter((line) => line.notes.length));

  function placeRowPart(index: number, r: number, cells: CellLines[], from: number[], to: number[], height: number) {
    currentPage().body.push({ kind: 'row', block: index, row: r, y: flow.y, height });
    (placedAt[index] ??= []).push(position());
    for (let c = 0; c < cells.length; c++) {
      for (const { line } of cells[c].lines.slice(from[c], to[c])) {
        placeMarkers(line.markers, line.notes);
        line.reasons.forEach((id) => recordReason(id));
        placeNotes(line, planNotes(line, Number.POSITIVE_INFINITY));
      }
    }
    flow.y += height;
    flow.deepest = Math.max(flow.deepest, flow.y);
    flow.placedInColumn = true;
    flow.sectionPlaced = true;
    delete flow.carriedSpace;
  }

  function placeTable(index: number, block: Table, lastOfSection: boolean) {
    if (block.unsupported) recordItemReason(block.unsupported);
    const table = tableModel(block);
    const cells = cellContents(table, columnWidth(), rows);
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
      nextColumn();
      if (!repeatHeaders) return;
      if (headerHeight > flow.bottom - flow.top - TOLERANCE) {
        // A header taller than a page stops repeating.
        if (lastOfSection) recordReason('tableHeaderRowTaller');
        repeatHeaders = false;
        return;
      }
      for (let h = 0; h < headerCount; h++) {
        currentPage().body.push({ kind: 'row', block: index, row: h, y: flow.y, height: heights[h] });
        flow.y += heights[h];
      }
      flow.placedInColumn = true;
    };
    const emptyRoom = () => flow.bottom - flow.top - (repeatHeaders ? headerHeight : 0);

    table.rows.forEach((row, r) => {
      const height = heights[r];
      const notes = rowNotes(cells[r]).reduce((sum, line) => sum + (planNotes(line, Number.POSITIVE_INFINITY)?.height ?? 0), 0);
      if (row.height?.rule === 'atLeast' && row.height.value > emptyRoom() && Math.max(...cells[r].map((cell) => contentHeight(cell))) > emptyRoom()) {
        recordReason('tableRowTextSet');
      }
      if (height + notes <= room() + TOLERANCE) {
        placeRowPart(index, r, cells[r], ...whole(r), height);
        return;
      }
      if (row.height?.rule === 'exact') {
        // An exact row that does not fit moves on; only one taller than an empty page is cut at the page end.
        if (flow.placedInColumn && height <= emptyRoom() + TOLERANCE) continueTable();
        placeRowPart(index, r, cells[r], ...whole(r), Math.min(height, Math.max(room(), 0)));
        return;
      }
      const maySplit = !row.cantSplit && cells[r].some((cell) => cell.lines.length > 1);
      if (!maySplit) {
        if (flow.placedInColumn) continueTable();
        placeRowPart(index, r, cells[r], ...whole(r), height);
        return;
      }
      // The row breaks across pages line by line, each cell going on where it stopped.
      let from = cells[r].map(() => 0);
      let part = 0;
      while (from.some((f, c) => f < cells[r][c].lines.length)) {
        const carried = part > 0 && spacing ? spacing : 0;
        let to = splitCells(cells[r], from, room() - carried);
        if (to.every((t, c) => t === from[c])) {
          if (flow.placedInColumn) {
            continueTable();
            part++;
            continue;
          }
          // Nothing fits even at the top of a column: the next line of each cell goes on all the same.
          recordReason('lineTableCellTaller');
          to = from.map((f, c) => Math.min(f + 1, cells[r][c].lines.length));
        }
        const done = to.every((t, c) => t === cells[r][c].lines.length);
        let partHeight = carried + Math.max(...cells[r].map((cell, c) => (to[c] > from[c] ? contentHeight(cell, from[c], to[c]) : cell.margins.top + cell.margins.bottom)));
        if (done && part === 0 && row.height?.rule === 'atLeast') partHeight = Math.max(partHeight, row.height.value);
        placeRowPart(index, r, cells[r], from, to, partHeight);
        from = to;
        if (!done) {
          if (spacing && headerCount) recordReason('tableRowSpaceBetween');
          continueTable();
          part++;
        }
      }
    });
    flow.pendingSpaceAfter = 0;
  }

  /* ---------- sections ---------- */

  /** Evens out the columns of the section that ends here: the smallest height that still holds it on its page. */
  function evenOutColumns(sectionIndex: number, itemIndex: number) {
    const start = items.findIndex((item) => item.section === sectionIndex);
    const snapshot = snapshots[start];
    if (!snapshot) return;
    const page = flow.page;
    const top = flow.columnTop;
    let high = flow.bottom - noteArea() - top;
    let low = 0;
    // Constraints found under a trial height belong to that trial only.
    const constraints = { notes: new Map(reservedNotes), earliest: new Map(earliest) };
    const reset = () => {
      reservedNotes.clear();
      constraints.notes.forEach((v, k) => reservedNotes.set(k, v));
      earliest.clear();
      constraints.earliest.forEach((v, k) => earliest.set(k, v));
    };
    const trial = (height: number): boolean => {
      reset();
      restore(snapshot);
      evenColumns = { page, limit: top + height };
      try {
        run(start, itemIndex);
        return flow.page === page;
      } catch (error) {
        if (error instanceof ColumnsOverflow) return false;
        throw error;
      } finally {
        evenColumns = undefined;
      }
    };
    while (high - low > TOLERANCE) {
      const middle = (low + high) / 2;
      if (trial(middle)) high = middle;
      else low = middle;
    }
    reset();
    restore(snapshot);
    evenColumns = { page, limit: top + high };
    try {
      run(start, itemIndex);
    } finally {
      evenColumns = undefined;
    }
  }

  function enterSection(index: number, itemIndex: number) {
    const before = section();
    const last = flow.section;
    if (flow.page === 0) {
      flow.section = index;
      flow.sectionPlaced = false;
      startPage(true);
      return;
    }
    const s = model.sections[index] ?? before;
    const samePage = s.pageWidth === before.pageWidth && s.pageHeight === before.pageHeight;
    if (s.start === 'continuous' && samePage) {
      if (before.columns.length > 1 && (flow.placedInColumn || flow.column > 0) && !evenColumns) evenOutColumns(last, itemIndex);
      flow.section = index;
      sharedPage.add(index).add(last);
      sectionFirstPage[index] = flow.page;
      sectionLastPage[index] = flow.page;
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
      nextColumn();
      sectionFirstPage[index] = flow.page;
      flow.sectionPlaced = false;
      return;
    }
    // A note going on across the change is finished on pages of its own first.
    while (flow.continuesToNext || flow.held.length) startPage(false);
    const nextNumber = s.firstNumber ?? (flow.pendingRestart !== undefined ? flow.pendingRestart + 1 : flow.pageNumber + 1);
    const needsBlank = (s.start === 'evenPage' && nextNumber % 2 === 1) || (s.start === 'oddPage' && nextNumber % 2 === 0);
    if (needsBlank) {
      startPage(false, true);
      sharedPage.add(index).add(last);
    }
    flow.section = index;
    flow.sectionPlaced = false;
    startPage(true);
  }

  /* ---------- the pass ---------- */

  function placeItem(i: number): number {
    const item = items[i];
    const block = item.block;
    flow.item = i;
    if (flow.page === 0 || (block.kind !== 'unsupported' && item.section !== flow.section)) {
      enterSection(block.kind === 'unsupported' && flow.page > 0 ? flow.section : item.section, i);
    }
    if (block.kind === 'unsupported') {
      recordItemReason(block.reason, true);
      return i + 1;
    }
    const wanted = earliest.get(i);
    while (wanted !== undefined && position() < wanted) nextColumn();
    flow.inEndnotes = item.story !== 'body';
    // A chain of keep-with-next paragraphs is placed with the next block's first part, and moves on whole when they part.
    let end = i;
    while (end < items.length && keepsWithNext(items[end]) && items[end + 1] && items[end + 1].block.kind !== 'unsupported'
      && items[end + 1].section === item.section) end++;
    const startedAtTop = !flow.placedInColumn;
    for (let k = i; k <= end && k < items.length; k++) {
      if (k > i) snapshots[k] = takeSnapshot(k);
      flow.item = k;
      placedAt[k] = [];
      placeBlock(k);
    }
    if (end > i) checkKeptChain(i, end, startedAtTop);
    return end + 1;
  }

  function placeBlock(k: number) {
    const item = items[k];
    const block = item.block;
    const previousBlock = items[k - 1]?.section === item.section ? items[k - 1].block : undefined;
    const next = items[k + 1]?.section === item.section ? items[k + 1].block : undefined;
    if (item.story === 'endnote' && item.noteLabel !== undefined) noteLabel = item.noteLabel;
    if (block.kind === 'paragraph') placeParagraph(k, block, previousBlock, next);
    else if (block.kind === 'table') placeTable(k, block, items[k + 1]?.section !== item.section);
    if (item.story === 'endnote' && block.kind === 'paragraph') recordEndnote(k, item, items[k - 1]);
  }

  /** The page an endnote starts on lists it with its text. */
  function recordEndnote(k: number, item: FlowItem, before: FlowItem | undefined) {
    const start = placedAt[k]?.[0];
    if (start === undefined) return;
    const first = Math.floor(start / 64) - 1;
    const page = result.pages[first];
    const text = result.pages.slice(first).flatMap((record) => record.body).filter((e) => e.kind === 'line' && e.block === k).map((e) => (e.kind === 'line' ? e.text : '')).join(' ');
    const last = page.endnotes[page.endnotes.length - 1];
    if (before?.noteLabel === item.noteLabel && last?.noteNumber === item.noteLabel) last.content += ` ${text}`;
    else page.endnotes.push({ noteNumber: item.noteLabel ?? '', content: text });
  }

  function run(from: number, to: number) {
    let i = from;
    while (i < to) {
      snapshots[i] = takeSnapshot(i);
      try {
        i = placeItem(i);
      } catch (error) {
        if (!(error instanceof Restart)) throw error;
        i = Math.max(error.item, from);
        restore(snapshots[i]);
      }
    }
  }

  try {
    if (model.unsupported) {
      flow.section = 0;
      startPage(true);
      recordItemReason(model.unsupported);
    }
    run(0, items.length);
    if (flow.page === 0) startPage(true);
    while (flow.continuesToNext || flow.held.length) startPage(false);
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
      const holdsBlock = model.blocks.some((b) => b.kind !== 'unsupported' && b.section === index);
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

/** The body's blocks, with the endnote separator and the endnotes referred to so far after each section that prints them. */
function flowItems(model: DocumentModel): FlowItem[] {
  const items: FlowItem[] = [];
  const after = new Set(model.endnotesAfter);
  const lastSection = model.sections.length - 1;
  let pending: NoteReference[] = [];
  const flush = (section: number) => {
    if (!pending.length) return;
    for (const block of model.endnotes.separator ?? []) items.push({ block, section, story: 'endnoteSeparator' });
    for (const ref of pending) {
      const label = ref.label ?? String(ref.number ?? '');
      for (const block of model.endnotes.notes.get(ref.id) ?? []) items.push({ block, section, story: 'endnote', noteLabel: label });
    }
    pending = [];
  };
  const { blocks } = model;
  blocks.forEach((block, i) => {
    const section = block.kind === 'unsupported' ? items[items.length - 1]?.section ?? 0 : block.section;
    items.push({ block, section, story: 'body' });
    for (const item of itemsOf([block])) if (item.kind === 'noteReference' && item.note === 'endnote') pending.push(item);
    // Looked up in place: a copy of the rest of the blocks for every block grows with the square of a long document.
    let nextIndex = i + 1;
    while (blocks[nextIndex]?.kind === 'unsupported') nextIndex++;
    const next = blocks[nextIndex];
    const endsSection = next === undefined || (next as Paragraph | Table).section !== section;
    if (endsSection && (after.has(section) || next === undefined)) flush(next === undefined ? Math.min(section, lastSection) : section);
  });
  return items;
}

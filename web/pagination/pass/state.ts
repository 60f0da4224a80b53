// The state of one layout pass: the point the flow has reached, the constraints restarts tighten,
// and the snapshots a restart returns to.
import type { Line } from '../lines';
import type { Block, NoteReference } from '../model/content';
import type { DocumentModel } from '../model/readModel';
import type { Section } from '../model/sections';
import { reason, type Reason, type ReasonId } from '../reasons';
import type { RowContext } from '../tableRows';
import type { PlacedDrawing } from '../drawings';
import type { PageRecord, PassOptions, PassResult } from './types';

export const TOLERANCE = 0.01;
/** Every restart tightens a constraint, so a pass needs few; reaching this many is a fault in the layout. */
export const MAX_RESTARTS = 2000;

/** Ends the pass where the layout cannot follow the document and guessing is not allowed. */
export class StopPass extends Error {
  constructor(readonly reason: Reason) {
    super(reason.text);
  }
}

/** Layout returns to the snapshot taken before a block, with a constraint tightened. */
export class Restart {
  constructor(readonly item: number) {}
}

/** A trial height for evened-out columns that does not hold the section on its page. */
export class ColumnsOverflow {}

/** One thing the flow places: a body block, or the endnote separator and endnotes placed after a section. */
export interface FlowItem {
  block: Block;
  section: number;
  story: 'body' | 'endnoteSeparator' | 'endnote';
  /** the number an endnote's own mark shows */
  noteLabel?: string;
}

export interface NoteLine {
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
export interface NoteRest {
  label: string;
  lines: NoteLine[];
}

/** Everything the layout of one point of the flow depends on; copied whole as a snapshot. */
export interface Flow {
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

export interface Snapshot {
  flow: Flow;
  pages: number;
  body: number;
  footnotes: number;
  endnotes: number;
  guesses: number;
}

/** One pass under way: the document, what it has made so far, and what restarts have learnt. */
export interface Pass {
  readonly model: DocumentModel;
  readonly options: PassOptions;
  readonly result: PassResult;
  readonly flow: Flow;
  readonly items: readonly FlowItem[];
  readonly snapshots: Snapshot[];
  /** per item, where each of its lines or rows was placed (page and column) */
  readonly placedAt: number[][];
  readonly pageFirstItem: number[];
  /** place keys in the order they were placed, so a restart can take back what came after its snapshot */
  readonly placedKeys: string[];
  readonly noteKeys: Map<NoteReference, string>;
  readonly sectionFirstPage: number[];
  readonly sectionLastPage: number[];
  readonly sharedPage: Set<number>;
  /* Constraints: each restart tightens one, and none is ever loosened within the pass. */
  readonly reservedNotes: Map<number, number>;
  readonly earliest: Map<number, number>;
  evenColumns?: { page: number; limit: number };
  restarts: number;
  /** the number the note being broken into lines shows for its own mark */
  noteLabel: string;
  readonly storyHeights: Map<string, number>;
  readonly noteLineCache: Map<NoteReference, { width: number; lines: NoteLine[] }>;
  readonly pageNoteNumber: (ref: NoteReference) => string | undefined;
  /** whether a reference numbered on its page follows a footnote of a section numbered otherwise there */
  readonly pageNoteCheck: (ref: NoteReference) => boolean;
  /** the size of the document's default paragraph text, that a character grid's cells are sized from */
  readonly defaultSize: number;
  /** what the table rows are measured with, their reasons recorded on the page */
  readonly rows: RowContext;
}

export function initialFlow(): Flow {
  return {
    page: 0, pageNumber: 0, section: 0, sectionPlaced: false, top: 0, bottom: 0, y: 0, column: 0, columnTop: 0, placedInColumn: false,
    deepest: 0, earlierColumns: 0, usedColumnBreak: false, notes: 0, notesOnPage: 0, noteSection: 0, held: [], pendingSpaceAfter: 0, drawings: [],
    item: 0, noteCounter: 0, order: 0, chapters: {}, inEndnotes: false,
  };
}

const copyFlow = (flow: Flow): Flow => ({ ...flow, held: [...flow.held], drawings: [...flow.drawings], chapters: { ...flow.chapters } });

export const section = (p: Pass): Section => p.model.sections[p.flow.section] ?? p.model.sections[p.model.sections.length - 1];
export const currentPage = (p: Pass): PageRecord => p.result.pages[p.flow.page - 1];
/** The page and column the flow is in, as one number that grows down the document. */
export const position = (p: Pass) => p.flow.page * 64 + p.flow.column;

export function takeSnapshot(p: Pass, item: number): Snapshot {
  const page = currentPage(p);
  return {
    flow: copyFlow({ ...p.flow, item }), pages: p.result.pages.length,
    body: page?.body.length ?? 0, footnotes: page?.footnotes.length ?? 0, endnotes: page?.endnotes.length ?? 0, guesses: page?.guesses.length ?? 0,
  };
}

export function restore(p: Pass, snapshot: Snapshot) {
  const { flow, result } = p;
  for (const key of Object.keys(flow)) Reflect.deleteProperty(flow, key);
  Object.assign(flow, copyFlow(snapshot.flow));
  result.pages.length = snapshot.pages;
  const page = currentPage(p);
  if (page) {
    page.body.length = snapshot.body;
    page.footnotes.length = snapshot.footnotes;
    page.endnotes.length = snapshot.endnotes;
    page.guesses.length = snapshot.guesses;
  }
  while (p.placedKeys.length > snapshot.flow.order) {
    const key = p.placedKeys.pop()!;
    result.places.delete(key);
    result.bookmarks.delete(key);
    result.bookmarkNumbers.delete(key);
  }
}

export function restartAt(p: Pass, item: number): never {
  const maxRestarts = p.options.maxRestarts ?? MAX_RESTARTS;
  if (++p.restarts > maxRestarts) throw new Error(`The page layout returned to earlier blocks more than ${maxRestarts} times in one pass`);
  throw new Restart(item);
}

/** Notes a reason on the current page once, or stops the pass where guessing is not allowed. */
export function recordItemReason(p: Pass, found: Reason, noGuess = false) {
  if (!p.options.guess || noGuess) throw new StopPass(found);
  const page = currentPage(p);
  if (page && !page.guesses.includes(found.text)) page.guesses.push(found.text);
}

export const recordReason = (p: Pass, id: ReasonId, detail = '') => recordItemReason(p, reason(id, detail));

/** Notes the page and column a line or row of the item was placed in. */
export const recordPosition = (p: Pass, item: number) => (p.placedAt[item] ??= []).push(position(p));

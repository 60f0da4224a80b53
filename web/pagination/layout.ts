// One layout pass: pours the blocks of the document model into pages, columns and sections with
// headers and footers, footnotes below the text, endnotes, keep rules, widow and orphan control,
// tables across pages and drawings that text flows around, and records where every marker lands.
// This is the pass's driver; each concern has a module of its own in `pass/`.
import type { DocumentModel } from './model/readModel';
import { chainProperties, styleChain } from './model/styles';
import { createPageNoteCheck, createPageNoteNumbers } from './pageNotes';
import type { Paragraph } from './model/content';
import { placeParagraph } from './pass/bodyFlow';
import { enterSection, type RunItems } from './pass/columns';
import { lineContext } from './pass/context';
import { framesBefore } from './pass/drawingFlow';
import { flowItems } from './pass/flowItems';
import { chainEnd, checkKeptChain } from './pass/keepChains';
import { relativePosition } from './pass/markers';
import { checkNotesBelowText } from './pass/noteArea';
import { nextColumn, startPage } from './pass/pageFrame';
import {
  currentPage, initialFlow, position, recordItemReason, recordReason, Restart, restore, StopPass, takeSnapshot, type FlowItem, type Pass,
} from './pass/state';
import { placeTable } from './pass/tableFlow';
import type { PassOptions, PassResult } from './pass/types';

export { MAX_RESTARTS } from './pass/state';
export type { BodyEntry, PageRecord, PassOptions, PassResult, Place } from './pass/types';

/** Lays the whole document out once. */
export function layOutPass(model: DocumentModel, options: PassOptions): PassResult {
  const p = createPass(model, options);
  const { flow, result } = p;
  const run: RunItems = (from, to) => runItems(p, from, to, run);
  try {
    if (model.unsupported) {
      flow.section = 0;
      startPage(p, true);
      recordItemReason(p, model.unsupported);
    }
    run(0, p.items.length);
    if (flow.page === 0) startPage(p, true);
    checkNotesBelowText(p);
    // Notes still going on get pages of their own.
    while (flow.continuesToNext || flow.held.length) startPage(p, false);
    result.pageCount = flow.page;
  } catch (error) {
    if (!(error instanceof StopPass)) throw error;
    result.stoppedAt = error.reason;
    const page = currentPage(p);
    if (page && !page.guesses.includes(error.reason.text)) page.guesses.push(error.reason.text);
  }
  countSectionPages(p);
  placeRelativeReferences(p);
  result.pages.forEach((page, i) => page.guesses.forEach((text) => result.guesses.push({ reason: text, page: i + 1 })));
  return result;
}

function createPass(model: DocumentModel, options: PassOptions): Pass {
  const p: Pass = {
    model, options, flow: initialFlow(), items: flowItems(model),
    result: { bookmarks: new Map(), places: new Map(), bookmarkNumbers: new Map(), relativePositions: new Map(), sectionPageCounts: [], pages: [], guesses: [] },
    snapshots: [], placedAt: [], pageFirstItem: [], placedKeys: [], noteKeys: new Map(),
    sectionFirstPage: [], sectionLastPage: [], sharedPage: new Set(), reservedNotes: new Map(), earliest: new Map(),
    restarts: 0, noteLabel: '', storyHeights: new Map(), noteLineCache: new Map(),
    pageNoteNumber: createPageNoteNumbers(model, options.previous),
    pageNoteCheck: createPageNoteCheck(model, options.previous),
    defaultSize: chainProperties(styleChain(model.styles, model.styles.defaultParagraphStyle)).run.size ?? model.styles.runDefaults.size ?? 10,
    rows: {
      measurer: options.measurer, styles: model.styles,
      context: () => lineContext(p), reason: (id) => recordReason(p, id),
    },
  };
  return p;
}

/** Places the items from `from` up to `to`, returning to a snapshot whenever a restart asks for it. */
function runItems(p: Pass, from: number, to: number, run: RunItems) {
  let i = from;
  while (i < to) {
    p.snapshots[i] = takeSnapshot(p, i);
    try {
      i = placeItem(p, i, run);
    } catch (error) {
      if (!(error instanceof Restart)) throw error;
      i = Math.max(error.item, from);
      restore(p, p.snapshots[i]);
    }
  }
}

/** Places one item, or a keep-with-next chain with the block it is kept with; returns the next item. */
function placeItem(p: Pass, i: number, run: RunItems): number {
  const { flow, items } = p;
  const item = items[i];
  const block = item.block;
  flow.item = i;
  if (flow.page === 0 || (block.kind !== 'unsupported' && item.section !== flow.section)) {
    enterSection(p, block.kind === 'unsupported' && flow.page > 0 ? flow.section : item.section, i, run);
  }
  if (block.kind === 'unsupported') {
    recordItemReason(p, block.reason, true);
    return i + 1;
  }
  const wanted = p.earliest.get(i);
  while (wanted !== undefined && position(p) < wanted) nextColumn(p);
  flow.inEndnotes = item.story !== 'body';
  // A chain of keep-with-next paragraphs is placed with the next block's first part, and moves on whole when they part.
  const end = chainEnd(items, i);
  const startedAtTop = !flow.placedInColumn;
  for (let k = i; k <= end && k < items.length; k++) {
    if (k > i) p.snapshots[k] = takeSnapshot(p, k);
    flow.item = k;
    p.placedAt[k] = [];
    placeBlock(p, k);
  }
  if (end > i) checkKeptChain(p, i, end, startedAtTop);
  return end + 1;
}

/** The block next to item `k` in the flow of its section (`step` −1 before it, 1 after it), past frames lifted out of it. */
function flowNeighbour(items: readonly FlowItem[], k: number, step: -1 | 1) {
  let i = k + step;
  while (items[i]?.block.kind === 'paragraph' && (items[i].block as Paragraph).textFrame) i += step;
  return items[i]?.section === items[k].section ? items[i].block : undefined;
}

function placeBlock(p: Pass, k: number) {
  const { items } = p;
  const item = items[k];
  const block = item.block;
  // A frame's paragraphs are placed with the block they are anchored to.
  if (block.kind === 'paragraph' && block.textFrame) return;
  const previousBlock = flowNeighbour(items, k, -1);
  const next = flowNeighbour(items, k, 1);
  if (item.story === 'endnote' && item.noteLabel !== undefined) p.noteLabel = item.noteLabel;
  if (block.kind === 'paragraph') placeParagraph(p, k, block, previousBlock, next, framesBefore(items, k));
  else if (block.kind === 'table') placeTable(p, k, block, items[k + 1]?.section !== item.section);
  if (item.story === 'endnote' && block.kind === 'paragraph') recordEndnote(p, k, item, items[k - 1]);
}

/** The page an endnote starts on lists it with its text. */
function recordEndnote(p: Pass, k: number, item: FlowItem, before: FlowItem | undefined) {
  const { result } = p;
  const start = p.placedAt[k]?.[0];
  if (start === undefined) return;
  const first = Math.floor(start / 64) - 1;
  const page = result.pages[first];
  const text = result.pages.slice(first).flatMap((record) => record.body).filter((e) => e.kind === 'line' && e.block === k).map((e) => (e.kind === 'line' ? e.text : '')).join(' ');
  const last = page.endnotes[page.endnotes.length - 1];
  if (before?.noteLabel === item.noteLabel && last?.noteNumber === item.noteLabel) last.content += ` ${text}`;
  else page.endnotes.push({ noteNumber: item.noteLabel ?? '', content: text });
}

/** Each section's page count, where the section has pages of its own that hold its blocks. */
function countSectionPages(p: Pass) {
  const { model, result } = p;
  if (result.pageCount === undefined) return;
  model.sections.forEach((_, index) => {
    const first = p.sectionFirstPage[index];
    const last = p.sectionLastPage[index];
    const holdsBlock = model.blocks.some((b) => b.kind !== 'unsupported' && b.section === index);
    if (first !== undefined && last !== undefined && holdsBlock && !p.sharedPage.has(index)) result.sectionPageCounts[index] = last - first + 1;
    else result.sectionPageCounts[index] = undefined;
  });
}

/** What each relative page reference shows: the bookmark's page, or whether it lies above or below. */
function placeRelativeReferences(p: Pass) {
  const { result } = p;
  for (const [bookmark, keys] of p.model.relativeReferences) {
    const place = result.places.get(bookmark);
    result.relativePositions.set(bookmark, keys.map((key) => {
      const own = result.places.get(key);
      return place && own ? relativePosition(place, own) : '';
    }));
  }
}

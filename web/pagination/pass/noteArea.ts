// The note area at the foot of a page: footnotes broken into lines, fitted below the text that
// refers to them, split across pages, held back for the next page, or carried over to it.
import { breakLines, type Line } from '../lines';
import type { NoteReference, Table } from '../model/content';
import { cellContents, contentHeight, rowHeights, widowSafeCut } from '../tableRows';
import { labelOf, lineContext, tableModel } from './context';
import { columnWidth, noteArea, room } from './geometry';
import { storyHeight } from './headersFooters';
import { minimumLines } from './keepChains';
import { placeMarkers } from './markers';
import { currentPage, recordItemReason, recordReason, restartAt, TOLERANCE, type NoteLine, type Pass } from './state';

export interface NotePlan {
  /** the height the notes take on this page, separator included */
  height: number;
  /** lines of the last note that stay on this page when it is split */
  split?: number;
  hold?: boolean;
}

const footnotesOf = (line: Line) => line.notes.filter((n) => n.note === 'footnote');

// A note's lines hold within a pass: its number and fields show what the pass before found.
function noteLines(p: Pass, ref: NoteReference): NoteLine[] {
  const width = columnWidth(p);
  const cached = p.noteLineCache.get(ref);
  if (cached && cached.width === width) return cached.lines;
  const lines = breakNote(p, ref);
  p.noteLineCache.set(ref, { width, lines });
  return lines;
}

function breakNote(p: Pass, ref: NoteReference): NoteLine[] {
  const { model } = p;
  const blocks = (ref.note === 'footnote' ? model.footnotes : model.endnotes).notes.get(ref.id) ?? [];
  const label = labelOf(p, ref);
  p.noteLabel = label;
  const lines: NoteLine[] = [];
  let after = 0;
  blocks.forEach((block, b) => {
    if (block.kind === 'table') {
      // A table in a note takes the note area row by row, rows that may split line by line.
      noteTableRows(p, block).forEach((line, r) => lines.push({
        line, label, opens: b === 0 && r === 0, minimum: b === 0 && r === 0 ? 1 : 0,
        gap: r === 0 && b > 0 ? after : 0, spaceBefore: 0, spaceAfter: 0,
      }));
      after = 0;
      return;
    }
    if (block.kind !== 'paragraph') return;
    // The note area has no room beside its lines: a frame in a note stays in its flow.
    if (block.textFrame) recordReason(p, 'textFrameTextFlows');
    const broken = breakLines(block, columnWidth(p), p.options.measurer, lineContext(p));
    const minimum = b === 0 ? minimumLines(block, broken) : 0;
    broken.forEach((line, i) => lines.push({
      line, label, opens: b === 0 && i === 0, minimum: b === 0 && i === 0 ? minimum : 0,
      gap: i === 0 && b > 0 ? Math.max(after, block.properties.spaceBefore ?? 0) : 0,
      spaceBefore: block.properties.spaceBefore ?? 0, spaceAfter: block.properties.spaceAfter ?? 0,
    }));
    after = block.properties.spaceAfter ?? 0;
  });
  const [first] = lines;
  if (first && p.pageNoteCheck(ref)) lines[0] = { ...first, line: { ...first.line, reasons: [...first.line.reasons, 'footnotesNumberedAfreshEach'] } };
  return lines;
}

/**
 * Each row of a table in a note as lines of the note, with the markers and text of its cells: a
 * row that may split gives a line for each place it may break at, as tall as it takes the row
 * down (the last one taking the bottom margins and whatever else makes the row taller); any other
 * row is one line. Breaking after the k-th line, each cell stops where widow control lets it.
 */
function noteTableRows(p: Pass, block: Table): Line[] {
  const table = tableModel(p, block);
  const cells = cellContents(table, columnWidth(p), p.rows);
  return rowHeights(table, cells).flatMap((height, r) => {
    const row = table.rows[r];
    const splits = !row.cantSplit && row.height?.rule !== 'exact' && row.cells.every((cell) => cell.verticalMerge === undefined);
    const count = splits ? Math.max(1, ...cells[r].map((cell) => cell.lines.length)) : 1;
    // The lines each cell keeps above the k-th break, and how far down the row they reach.
    const cut = (k: number) => cells[r].map((cell) => widowSafeCut(cell, Math.min(k, cell.lines.length)));
    const reach = (kept: number[]) => Math.max(0, ...cells[r].map((cell, c) => contentHeight(cell, 0, kept[c]) - cell.margins.bottom));
    return Array.from({ length: count }, (_, j): Line => {
      const [above, below] = [cut(j), cut(j + 1)];
      const part = cells[r].flatMap((cell, c) => (count === 1 ? cell.lines : cell.lines.slice(above[c], below[c])));
      const top = j === 0 ? 0 : reach(above);
      return {
        height: (j === count - 1 ? height : reach(below)) - top,
        markers: part.flatMap((l) => l.line.markers), notes: [], text: part.map((l) => l.line.text).join(' '),
        textWidth: 0, start: 0, reasons: part.flatMap((l) => l.line.reasons),
      };
    });
  });
}

function separatorHeight(p: Pass, continuation: boolean): number {
  const { footnotes } = p.model;
  const story = continuation ? footnotes.continuationSeparator ?? footnotes.separator : footnotes.separator;
  return story ? storyHeight(p, story, columnWidth(p), continuation ? 'footnote continuation' : 'footnote separator') : 0;
}

const heightOf = (lines: readonly NoteLine[]) => lines.reduce((sum, l) => sum + l.gap + l.line.height, 0);

/** Notes are spaced like paragraphs: the space between the note above and the one that opens below it. */
function spaceBetweenNotes(p: Pass, above: NoteLine | undefined, below: NoteLine | undefined): number {
  if (!above || !below?.opens) return 0;
  return p.model.addsParagraphSpacing ? above.spaceAfter + below.spaceBefore : Math.max(above.spaceAfter, below.spaceBefore);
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

function putNoteLines(p: Pass, lines: readonly NoteLine[], continued: boolean) {
  const { flow } = p;
  const page = currentPage(p);
  for (const l of lines) {
    placeMarkers(p, l.line.markers, l.line.notes);
    l.line.reasons.forEach((id) => recordReason(p, id));
  }
  flow.notes += spaceBetweenNotes(p, flow.noteAbove, lines[0]) + heightOf(lines);
  if (lines.length) flow.noteAbove = lines[lines.length - 1];
  const content = lines.map((l) => l.line.text).join(' ');
  const last = page.footnotes[page.footnotes.length - 1];
  if (!lines[0]?.opens && last && continued) last.content += ` ${content}`;
  else page.footnotes.push({ noteNumber: lines[0]?.label ?? '', content });
}

/** Places the first `keep` lines of a note and leaves the rest to go on on the next page. */
function putNote(p: Pass, label: string, lines: readonly NoteLine[], keep: number, continued: boolean) {
  p.flow.notesOnPage++;
  putNoteLines(p, lines.slice(0, keep), continued);
  if (keep < lines.length) p.flow.continuesToNext = { label, lines: lines.slice(keep) };
}

/** At the top of a page: the note continued from the page before, under its separator, then notes held back. */
export function placeCarriedNotes(p: Pass) {
  const { flow } = p;
  const carried = flow.continuesToNext;
  delete flow.continuesToNext;
  const held = flow.held;
  flow.held = [];
  const area = () => flow.bottom - flow.top - flow.notes;
  if (carried) {
    const separator = separatorHeight(p, true);
    let count = fittingNoteLines(carried.lines, area() - separator);
    if (count === 0) {
      // A line of a note taller than the page still goes on it, or nothing would ever move on.
      recordReason(p, 'footnoteLineTallerPage');
      count = 1;
    }
    flow.notes += separator;
    putNote(p, carried.label, carried.lines, count, true);
  }
  for (const ref of held) {
    const lines = noteLines(p, ref);
    if (flow.continuesToNext) {
      flow.held.push(ref);
      continue;
    }
    const separator = flow.notesOnPage === 0 ? separatorHeight(p, false) : 0;
    const count = Math.max(1, fittingNoteLines(lines, area() - separator - spaceBetweenNotes(p, flow.noteAbove, lines[0])));
    flow.notes += separator;
    putNote(p, labelOf(p, ref), lines, count, false);
  }
}

/** What a line's footnotes need on this page, with the last one split to fit in `space` when it must be. */
export function planNotes(p: Pass, line: Line, space: number): NotePlan | undefined {
  const { flow } = p;
  const refs = footnotesOf(line);
  if (!refs.length) return { height: 0 };
  if (flow.continuesToNext) return { height: 0, hold: true };
  const separator = flow.notesOnPage === 0 ? separatorHeight(p, false) : 0;
  const all = refs.map((ref) => noteLines(p, ref));
  // The space above each note, from the one before it on the page.
  const gaps = all.map((lines, i) => spaceBetweenNotes(p, i === 0 ? flow.noteAbove : all[i - 1].at(-1), lines[0]));
  const whole = separator + all.reduce((sum, lines, i) => sum + gaps[i] + heightOf(lines), 0);
  if (whole <= space + TOLERANCE) return { height: whole };
  const before = separator + all.slice(0, -1).reduce((sum, lines, i) => sum + gaps[i] + heightOf(lines), 0) + gaps[all.length - 1];
  const lastLines = all[all.length - 1];
  const count = fittingNoteLines(lastLines, space - before);
  if (count === 0) return undefined;
  return { height: before + heightOf(lastLines.slice(0, count)), split: count };
}

/** A line placed alone at the top of a column: its notes take what room there is, at least a line. */
export function squeezeNotes(p: Pass, line: Line): NotePlan | undefined {
  const refs = footnotesOf(line);
  if (!refs.length || p.flow.continuesToNext) return refs.length ? { height: 0, hold: true } : undefined;
  const plan = planNotes(p, line, room(p) - line.height);
  if (plan) return plan;
  recordReason(p, 'lineFootnoteTallerPage');
  return { height: 0, split: 1 };
}

/** The reasons a footnote's own blocks carry, recorded on the page of its reference. */
function recordNoteReasons(p: Pass, ref: NoteReference) {
  for (const block of p.model.footnotes.notes.get(ref.id) ?? []) {
    const found = block.kind === 'unsupported' ? block.reason : block.unsupported;
    if (found) recordItemReason(p, found, block.kind === 'unsupported');
  }
}

/** Puts a placed line's footnotes in the note area, or holds them for the next page. */
export function placeNotes(p: Pass, line: Line, plan: NotePlan | undefined) {
  const { flow } = p;
  const refs = footnotesOf(line);
  if (!refs.length) return;
  refs.forEach((ref) => recordNoteReasons(p, ref));
  if (plan?.hold || flow.continuesToNext) {
    flow.held.push(...refs);
    return;
  }
  const notesBefore = noteArea(p);
  if (flow.notesOnPage === 0) flow.notes += separatorHeight(p, false);
  refs.forEach((ref, r) => {
    const lines = noteLines(p, ref);
    const keep = r === refs.length - 1 && plan?.split !== undefined ? plan.split : lines.length;
    putNote(p, labelOf(p, ref), lines, keep, false);
  });
  // Notes sit below all the columns: one that grows the area under text already in an earlier column lays the page out again.
  if (flow.column > 0 && noteArea(p) > notesBefore + TOLERANCE && flow.bottom - noteArea(p) < flow.earlierColumns - TOLERANCE) {
    p.reservedNotes.set(flow.page, noteArea(p));
    restartAt(p, p.pageFirstItem[flow.page] ?? flow.item);
  }
}

/**
 * Footnotes below the text follow the page's last paragraph; where that paragraph has space below
 * it, Word's place for them is not followed. `current` is the item being placed, when one is.
 */
export function checkNotesBelowText(p: Pass, current?: number) {
  const page = currentPage(p);
  if (!page?.footnotes.length || !p.model.sections[page.section]?.footnotesBeneathText) return;
  const last = page.body[page.body.length - 1];
  if (last?.kind === 'line' && last.block !== current && p.flow.pendingSpaceAfter > 0) recordReason(p, 'footnotesBelowTextAfter');
}

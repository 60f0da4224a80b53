// The body's paragraphs in the flow: the space between them, the lines that fit in the room left
// with their footnotes, widow and orphan control, and breaks to the next column or page.
import { breakLines, type Line } from '../lines';
import type { Block, Paragraph } from '../model/content';
import { styleChain } from '../model/styles';
import { lineContext } from './context';
import { placeDrawings, placeFrames, linesOf, type LiftedFrame } from './drawingFlow';
import { columnWidth, columnX, room } from './geometry';
import { placeMarkers } from './markers';
import { planNotes, placeNotes, squeezeNotes, type NotePlan } from './noteArea';
import { advancePast, nextColumn, startPage } from './pageFrame';
import { currentPage, recordItemReason, recordPosition, recordReason, section, TOLERANCE, type Pass } from './state';

const AUTO_SPACING = 14;
const HEADING = /^heading ([1-9])$/i;

const sameList = (a: Paragraph, b: Block | undefined) => b?.kind === 'paragraph' && !!a.list && a.list.numId === b.list?.numId;
const sameStyle = (a: Paragraph, b: Block | undefined): b is Paragraph => b?.kind === 'paragraph' && b.style === a.style;
/** The space after a paragraph as it is given, before the paragraph below it is known. */
const givenSpaceAfter = (props: Paragraph['properties']) => (props.autoSpaceAfter ? AUTO_SPACING : props.spaceAfter ?? 0);

function spaceBefore(p: Pass, paragraph: Paragraph, previousBlock: Block | undefined): number {
  const props = paragraph.properties;
  let before = props.autoSpaceBefore ? AUTO_SPACING : props.spaceBefore ?? 0;
  if (props.autoSpaceBefore && (previousBlock === undefined || sameList(paragraph, previousBlock))) before = 0;
  if (props.contextualSpacing && sameStyle(paragraph, previousBlock)) before = 0;
  // The paragraph above that drops its space after for this one takes that much off this one's space before.
  if (sameStyle(paragraph, previousBlock) && previousBlock.properties.contextualSpacing && !p.model.addsParagraphSpacing) {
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

function gapBefore(p: Pass, paragraph: Paragraph, previousBlock: Block | undefined): number {
  const { flow } = p;
  const before = spaceBefore(p, paragraph, previousBlock);
  const adds = p.model.addsParagraphSpacing;
  if (!flow.placedInColumn) {
    // Space before is dropped at the top of a column, unless a continuous section break carried space into it.
    if (flow.carriedSpace === undefined) return 0;
    return adds ? flow.carriedSpace + before : Math.max(flow.carriedSpace, before);
  }
  return adds ? flow.pendingSpaceAfter + before : Math.max(flow.pendingSpaceAfter, before);
}

interface Fit {
  count: number;
  plans: NotePlan[];
}

/** How many of the lines from `from` fit in the room left, footnotes included. */
function fittingLines(p: Pass, lines: Line[], from: number, gap: number): Fit {
  let used = gap;
  let notes = 0;
  const plans: NotePlan[] = [];
  for (let i = from; i < lines.length; i++) {
    const line = lines[i];
    const below = line.spacingBelow ?? 0;
    const plan = planNotes(p, line, room(p) - used - line.height - notes);
    if (!plan) break;
    const hangs = p.flow.notesOnPage === 0 && notes + plan.height === 0 ? below : 0;
    if (used + line.height - hangs + notes + plan.height > room(p) + TOLERANCE) break;
    used += line.height;
    notes += plan.height;
    plans.push(plan);
    if (line.breakAfter || plan.split !== undefined) break;
  }
  return { count: plans.length, plans };
}

function placeLine(p: Pass, item: number, line: Line, gap: number, plan: NotePlan | undefined, x: number) {
  const { flow } = p;
  flow.y += gap;
  placeMarkers(p, line.markers, line.notes);
  currentPage(p).body.push({ kind: 'line', block: item, text: line.text, x, y: flow.y, width: columnWidth(p), height: line.height, textWidth: line.textWidth });
  recordPosition(p, item);
  for (const id of line.reasons) recordReason(p, id);
  advancePast(p, line.height);
  placeNotes(p, line, plan);
}

/** A heading of a level chapter numbering may count: its style's name is "heading n". */
function headingLevel(p: Pass, paragraph: Paragraph): number | undefined {
  for (const style of styleChain(p.model.styles, paragraph.style)) {
    const match = HEADING.exec(style.name ?? '');
    if (match) return Number(match[1]);
  }
  return undefined;
}

/** How many of the `rest` lines that fit (`count` of them) go here under the keep and widow rules. */
function keptCount(p: Pass, paragraph: Paragraph, count: number, rest: number, first: boolean): number {
  const props = paragraph.properties;
  const placed = p.flow.placedInColumn;
  if (count < rest) {
    if (props.keepLines && first && placed) return 0;
    if (props.widowControl) {
      if (rest - count === 1 && count > 1) count--;
      else if (rest - count === 1 && count === 1 && first && placed) count = 0;
      if (first && count === 1 && rest > 1 && placed) count = 0;
    }
  }
  return count;
}

export function placeParagraph(p: Pass, index: number, paragraph: Paragraph, previousBlock: Block | undefined, next: Block | undefined, frames: readonly LiftedFrame[] = []) {
  const { flow } = p;
  if (paragraph.unsupported) recordItemReason(p, paragraph.unsupported);
  const props = paragraph.properties;
  if (props.pageBreakBefore && flow.placedInColumn) startPage(p, false);
  const level = headingLevel(p, paragraph);
  if (level !== undefined && paragraph.list) flow.chapters[level] = paragraph.list.text.trim().replace(/[.)\s]+$/, '');
  const hasDrawings = frames.length > 0 || paragraph.content.some((item) => item.kind === 'drawing' && !item.inline);
  if (hasDrawings) {
    // A drawing or frame goes with its paragraph: when not even the first line fits here, both move on.
    const first = breakLines(paragraph, columnWidth(p), p.options.measurer, lineContext(p))[0];
    if (first && flow.placedInColumn && gapBefore(p, paragraph, previousBlock) + first.height > room(p) + TOLERANCE) nextColumn(p);
    placeFrames(p, frames, flow.y + gapBefore(p, paragraph, previousBlock), first);
    placeDrawings(p, paragraph, flow.y + gapBefore(p, paragraph, previousBlock), first);
  }
  let shifts: number[] = [];
  let lines = linesOf(p, paragraph, flow.y + gapBefore(p, paragraph, previousBlock), shifts);
  let from = 0;
  let first = true;
  while (from < lines.length) {
    const top = suppressedTop(p, lines[from], paragraph);
    if (top !== lines[from]) lines = [...lines.slice(0, from), top, ...lines.slice(from + 1)];
    const gap = first ? gapBefore(p, paragraph, previousBlock) : 0;
    const fit = fittingLines(p, lines, from, gap + (shifts[from] ?? 0));
    let count = keptCount(p, paragraph, fit.count, lines.length - from, first);
    if (count === 0 && !flow.placedInColumn) {
      count = 1;
      if (lines[from].height > flow.bottom - flow.top + TOLERANCE && lines[from].notes.length) recordReason(p, 'lineFootnoteTallerPage');
    }
    for (let i = 0; i < count; i++) {
      const line = lines[from + i];
      const plan = fit.plans[i] ?? planNotes(p, line, Number.POSITIVE_INFINITY);
      const forced = fit.plans[i] === undefined && flow.placedInColumn === false;
      placeLine(p, index, line, (i === 0 ? gap : 0) + (shifts[from + i] ?? 0), forced ? squeezeNotes(p, line) : plan, columnX(p) + line.start);
    }
    from += count;
    first = false;
    const last = lines[from - 1];
    if (from < lines.length || last?.breakAfter) {
      if (last?.breakAfter === 'column') {
        flow.usedColumnBreak = true;
        nextColumn(p);
      } else if (from < lines.length || last?.breakAfter === 'page') nextColumn(p);
      if (from < lines.length && hasDrawings) {
        // The rest of the paragraph is laid out afresh beside the drawings of its new column.
        shifts = [];
        const restLines = linesOf(p, paragraph, flow.y, shifts);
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
function suppressedTop(p: Pass, line: Line, paragraph: Paragraph): Line {
  const spacing = paragraph.properties.lineSpacing;
  const { flow, model } = p;
  if (!model.suppressesTopSpacing || flow.placedInColumn || flow.column > 0 || !spacing || spacing.rule === 'multiple') return line;
  if (section(p).linePitch !== undefined) {
    recordReason(p, 'firstLinePageColumn');
    return line;
  }
  const height = spacing.height ?? line.height;
  const loss = Math.max(0, spacing.rule === 'exact' ? 0.8 * height - 9.6 : height - 9.6);
  return loss > 0 ? { ...line, height: Math.max(0, line.height - loss) } : line;
}

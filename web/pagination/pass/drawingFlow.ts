// Floating drawings and text frames in the flow: placed on the page against the paragraph that
// anchors them, and the lines of a paragraph broken into the room they leave beside it.
import { placeDrawing, readDrawing, spansBeside, type FloatingDrawing, type PlacementFrame } from '../drawings';
import { breakLines, type Line, type Room } from '../lines';
import type { Paragraph } from '../model/content';
import type { Border } from '../model/properties';
import type { TextFrame } from '../model/textFrames';
import { lineContext } from './context';
import { columnWidth, columnX } from './geometry';
import { storyHeight } from './headersFooters';
import { placeMarkers } from './markers';
import { placeNotes, planNotes } from './noteArea';
import { recordPosition, recordReason, section, TOLERANCE, type FlowItem, type Pass } from './state';

function placementFrame(p: Pass, top: number, firstLine: Line | undefined): PlacementFrame {
  const s = section(p);
  return {
    pageWidth: s.pageWidth, pageHeight: s.pageHeight,
    margins: { left: s.marginLeft + s.gutter, right: s.marginRight, top: s.marginTop, bottom: s.marginBottom },
    column: { x: columnX(p), width: columnWidth(p) }, paragraphTop: top,
    line: { top, height: firstLine?.height ?? 0 }, character: columnX(p), odd: p.flow.pageNumber % 2 === 1,
  };
}

/** Floating drawings anchored in the paragraph, placed on the page against it. */
export function placeDrawings(p: Pass, paragraph: Paragraph, top: number, firstLine: Line | undefined) {
  for (const item of paragraph.content) {
    if (item.kind !== 'drawing' || item.inline) continue;
    const drawing = readDrawing(item);
    if (!drawing || drawing.type !== 'floating') continue;
    const reasons = [...drawing.reasons];
    const placed = placeDrawing(drawing, placementFrame(p, top, firstLine), reasons);
    reasons.forEach((id) => recordReason(p, id));
    p.flow.drawings.push(placed);
  }
}

/** A text frame lifted out of the flow, and the items of its paragraphs. */
export interface LiftedFrame {
  frame: TextFrame;
  items: { index: number; paragraph: Paragraph }[];
}

/** The frames lifted out of the flow right before item `k`, which it anchors; frame by frame. */
export function framesBefore(items: readonly FlowItem[], k: number): LiftedFrame[] {
  const frames: LiftedFrame[] = [];
  for (let i = k - 1; i >= 0; i--) {
    const block = items[i].block;
    if (block.kind !== 'paragraph' || !block.textFrame || items[i].section !== items[k].section) break;
    const nearest = frames[0];
    if (nearest && JSON.stringify(nearest.frame) === JSON.stringify(block.textFrame)) nearest.items.unshift({ index: i, paragraph: block });
    else frames.unshift({ frame: block.textFrame, items: [{ index: i, paragraph: block }] });
  }
  return frames;
}

const sideWidth = (border: Border | undefined) => (border ? border.size / 8 + border.space : 0);

/** A frame as a floating drawing: as wide as it says or as its widest line, as tall as its text or its height rule. */
function frameDrawing(p: Pass, { frame, items }: LiftedFrame): { drawing: FloatingDrawing; lines: Line[] } {
  const paragraphs = items.map((item) => item.paragraph);
  const widest = () => Math.max(0, ...paragraphs.flatMap((paragraph) => breakLines(paragraph, columnWidth(p), p.options.measurer, lineContext(p))
    .map((line) => line.start + line.textWidth + (paragraph.properties.indentRight ?? 0))));
  const width = frame.width > 0 ? frame.width : Math.min(columnWidth(p), widest());
  const lines = paragraphs.flatMap((paragraph) => breakLines(paragraph, width, p.options.measurer, lineContext(p)));
  const textHeight = storyHeight(p, paragraphs, width);
  const height = frame.height?.rule === 'exact' ? frame.height.value : Math.max(frame.height?.value ?? 0, textHeight);
  const borders = paragraphs[0].properties.borders;
  const none = { left: 0, right: 0, top: 0, bottom: 0 };
  const distances = { left: frame.hSpace + sideWidth(borders?.left), right: frame.hSpace + sideWidth(borders?.right), top: frame.vSpace, bottom: frame.vSpace };
  return {
    drawing: {
      type: 'floating', wrap: frame.wrap, side: 'bothSides', width, height, effects: none, distances,
      horizontal: frame.horizontal, vertical: frame.vertical, mayOverlap: false, reasons: [],
    },
    lines,
  };
}

/** Text frames anchored to the paragraph, placed on its page, with the markers and notes of their text. */
export function placeFrames(p: Pass, frames: readonly LiftedFrame[], top: number, firstLine: Line | undefined) {
  for (const lifted of frames) {
    const { drawing, lines } = frameDrawing(p, lifted);
    const reasons: typeof drawing.reasons = [];
    const placed = placeDrawing(drawing, placementFrame(p, top, firstLine), reasons);
    // Word moves a frame off another one; where to is not followed.
    const k = placed.keepOut;
    if (p.flow.drawings.some((d) => d.keepOut.left < k.right && d.keepOut.right > k.left && d.keepOut.top < k.bottom && d.keepOut.bottom > k.top)) reasons.push('drawingsTextFlowsAround');
    reasons.forEach((id) => recordReason(p, id));
    p.flow.drawings.push(placed);
    for (const line of lines) {
      placeMarkers(p, line.markers, line.notes);
      line.reasons.forEach((id) => recordReason(p, id));
      placeNotes(p, line, planNotes(p, line, Number.POSITIVE_INFINITY));
    }
    lifted.items.forEach((item) => recordPosition(p, item.index));
  }
}

/**
 * The room of each line beside the drawings on the page: the widest span left, in column
 * coordinates. `shifts` receives how far a line must move down to find room at all.
 */
function roomBeside(p: Pass, paragraph: Paragraph, plain: Line[], top: number, shifts: number[]): Room {
  const x = columnX(p);
  const width = columnWidth(p);
  const props = paragraph.properties;
  const column = { start: x + (props.indentLeft ?? 0), end: x + width - (props.indentRight ?? 0) };
  let y = top;
  return (index: number) => {
    const height = plain[Math.min(index, plain.length - 1)]?.height ?? 0;
    let shift = 0;
    for (let attempt = 0; attempt < 5; attempt++) {
      const { spans, moveTo } = spansBeside(y + shift, y + shift + height, column, p.flow.drawings);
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
    recordReason(p, 'linesBesideDrawingDont');
    y += height;
    shifts[index] = 0;
    return width;
  };
}

/** A paragraph's lines from `top` down, narrowed beside the drawings they meet. */
export function linesOf(p: Pass, paragraph: Paragraph, top: number, shifts: number[]): Line[] {
  const { measurer } = p.options;
  const plain = breakLines(paragraph, columnWidth(p), measurer, lineContext(p));
  const { drawings } = p.flow;
  if (!drawings.length) return plain;
  const bottom = top + plain.reduce((sum, l) => sum + l.height, 0);
  if (!drawings.some((d) => d.keepOut.top < bottom && d.keepOut.bottom > top)) return plain;
  return breakLines(paragraph, roomBeside(p, paragraph, plain, top, shifts), measurer, lineContext(p));
}

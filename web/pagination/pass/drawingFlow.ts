// Floating drawings in the flow: placed on the page against the paragraph that anchors them, and
// the lines of a paragraph broken into the room the drawings leave beside them.
import { placeDrawing, readDrawing, spansBeside } from '../drawings';
import { breakLines, type Line, type Room } from '../lines';
import type { Paragraph } from '../model/content';
import { lineContext } from './context';
import { columnWidth, columnX } from './geometry';
import { recordReason, section, TOLERANCE, type Pass } from './state';

/** Floating drawings anchored in the paragraph, placed on the page against it. */
export function placeDrawings(p: Pass, paragraph: Paragraph, top: number, firstLine: Line | undefined) {
  const s = section(p);
  for (const item of paragraph.content) {
    if (item.kind !== 'drawing' || item.inline) continue;
    const drawing = readDrawing(item);
    if (!drawing || drawing.type !== 'floating') continue;
    const reasons = [...drawing.reasons];
    const placed = placeDrawing(drawing, {
      pageWidth: s.pageWidth, pageHeight: s.pageHeight,
      margins: { left: s.marginLeft + s.gutter, right: s.marginRight, top: s.marginTop, bottom: s.marginBottom },
      column: { x: columnX(p), width: columnWidth(p) }, paragraphTop: top,
      line: { top, height: firstLine?.height ?? 0 }, character: columnX(p), odd: p.flow.pageNumber % 2 === 1,
    }, reasons);
    reasons.forEach((id) => recordReason(p, id));
    p.flow.drawings.push(placed);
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

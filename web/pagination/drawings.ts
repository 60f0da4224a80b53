// Pictures and shapes as the layout meets them: an inline box in its line, or a floating drawing
// placed against a reference, whose keep-out area carves the room of the lines beside it.
import type { Span } from './lines';
import type { DrawingItem } from './model/content';
import type { ReasonId } from './reasons';
import { attributeOf, childNamed, contentOf, textOf, type XmlElement } from './xmlTree';

const EMU = 12700;

export interface InlineBox {
  type: 'box';
  width: number;
  height: number;
}

type Placement = { from: string; align: string } | { from: string; offset: number } | { from: string; share: number };

export interface FloatingDrawing {
  type: 'floating';
  wrap: 'square' | 'tight' | 'through' | 'topAndBottom';
  side: 'bothSides' | 'left' | 'right' | 'largest';
  width: number;
  height: number;
  effects: Edges;
  distances: Edges;
  horizontal: Placement;
  vertical: Placement;
  mayOverlap: boolean;
  reasons: ReasonId[];
}

export interface Edges {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

const emu = (element: XmlElement | undefined, name: string) => (Number(attributeOf(element, name) ?? 0) || 0) / EMU;
const edges = (element: XmlElement | undefined, names: [string, string, string, string]): Edges => ({
  left: emu(element, names[0]), right: emu(element, names[1]), top: emu(element, names[2]), bottom: emu(element, names[3]),
});

function readPlacement(position: XmlElement | undefined, fallback: string): Placement {
  const from = attributeOf(position, 'relativeFrom') ?? fallback;
  const pct = childNamed(position, 'wp14:pctPosHOffset') ?? childNamed(position, 'wp14:pctPosVOffset');
  if (pct) return { from, share: Number(textOf(pct)) / 100000 };
  const align = childNamed(position, 'wp:align');
  if (align) return { from, align: textOf(align) };
  return { from, offset: (Number(textOf(childNamed(position, 'wp:posOffset'))) || 0) / EMU };
}

/** Reads a DrawingML drawing: an inline box, a floating drawing, or nothing for one the text ignores. */
export function readDrawing(item: DrawingItem, story: 'body' | 'header' | 'footer' | 'footnote' | 'endnote' | 'textBox' | 'cell' = 'body'): InlineBox | FloatingDrawing | undefined {
  const frame = item.element;
  const effect = edges(childNamed(frame, 'wp:effectExtent'), ['l', 'r', 't', 'b']);
  const distances = edges(frame, ['distL', 'distR', 'distT', 'distB']);
  const width = item.width ?? item.picture?.width ?? 0;
  const height = item.height ?? item.picture?.height ?? 0;
  if (item.inline) {
    return {
      type: 'box',
      width: width + effect.left + effect.right + distances.left + distances.right,
      height: height + effect.top + effect.bottom + distances.top + distances.bottom,
    };
  }
  if (childNamed(frame, 'wp:wrapNone')) return undefined;
  const reasons: ReasonId[] = [];
  if (story === 'cell' || story === 'footnote' || story === 'endnote' || story === 'textBox') reasons.push('drawingTextFlowsAround');
  const wrapElement = ['wp:wrapSquare', 'wp:wrapTight', 'wp:wrapThrough', 'wp:wrapTopAndBottom'].map((n) => childNamed(frame, n)).find(Boolean);
  if (!wrapElement) reasons.push('drawingTextFlowsAroundWay');
  const wrap = (wrapElement?.name.slice('wp:wrap'.length) ?? 'Square').replace(/^./, (c) => c.toLowerCase()) as FloatingDrawing['wrap'];
  const simple = attributeOf(frame, 'simplePos') === '1';
  const simplePos = childNamed(frame, 'wp:simplePos');
  return {
    type: 'floating',
    wrap,
    side: (attributeOf(wrapElement, 'wrapText') ?? 'bothSides') as FloatingDrawing['side'],
    width,
    height,
    effects: effect,
    distances,
    horizontal: simple ? { from: 'page', offset: emu(simplePos, 'x') } : readPlacement(childNamed(frame, 'wp:positionH'), 'column'),
    vertical: simple ? { from: 'page', offset: emu(simplePos, 'y') } : readPlacement(childNamed(frame, 'wp:positionV'), 'paragraph'),
    mayOverlap: attributeOf(frame, 'allowOverlap') !== '0',
    reasons,
  };
}

/** Where a page puts things a drawing may be placed against. */
export interface PlacementFrame {
  pageWidth: number;
  pageHeight: number;
  margins: Edges;
  column: { x: number; width: number };
  paragraphTop: number;
  line: { top: number; height: number };
  character: number;
  odd: boolean;
}

export interface PlacedDrawing {
  x: number;
  y: number;
  width: number;
  height: number;
  /** the box grown by its effects and distances */
  keepOut: Edges;
  drawing: FloatingDrawing;
}

function interval(from: string, horizontal: boolean, f: PlacementFrame, reasons: ReasonId[]): [number, number] {
  const m = f.margins;
  const size = horizontal ? f.pageWidth : f.pageHeight;
  const [lead, trail] = horizontal ? [m.left, m.right] : [m.top, m.bottom];
  const inside: [number, number] = [0, lead];
  const outside: [number, number] = [size - trail, size];
  switch (from) {
    case 'page': return [0, size];
    case 'margin': return [lead, size - lead - trail];
    case 'column': return horizontal ? [f.column.x, f.column.width] : [lead, size - lead - trail];
    case 'character': return [f.character, 0];
    case 'leftMargin': case 'topMargin': return [0, lead];
    case 'rightMargin': case 'bottomMargin': return [size - trail, trail];
    case 'insideMargin': { const [a, b] = f.odd ? inside : outside; return [a, b - a]; }
    case 'outsideMargin': { const [a, b] = f.odd ? outside : inside; return [a, b - a]; }
    case 'paragraph': return [f.paragraphTop, 0];
    case 'line': return [f.line.top, f.line.height];
    default:
      reasons.push('drawingPlacedAgainstWhat');
      return horizontal ? [f.column.x, f.column.width] : [f.paragraphTop, 0];
  }
}

function position(placement: Placement, size: number, lead: number, trail: number, horizontal: boolean, f: PlacementFrame, reasons: ReasonId[]): number {
  const [start, length] = interval(placement.from, horizontal, f, reasons);
  if ('offset' in placement) return start + placement.offset;
  if ('share' in placement) return start + placement.share * length;
  let align = placement.align;
  if (align === 'inside' || align === 'outside') {
    const follows = placement.from === 'margin' || (!horizontal && placement.from === 'page');
    if (!follows) reasons.push('drawingLinedUpInside');
    const leading = (align === 'inside') === f.odd;
    align = leading ? (horizontal ? 'left' : 'top') : horizontal ? 'right' : 'bottom';
  }
  switch (align) {
    case 'left': case 'top': return start + lead;
    case 'center': return start + (length - size - lead - trail) / 2 + lead;
    case 'right': case 'bottom': return start + length - size - trail;
    default:
      reasons.push('drawingLinedUpWay');
      return start;
  }
}

/** Places a floating drawing on its page; the reasons of what it cannot follow go to `reasons`. */
export function placeDrawing(drawing: FloatingDrawing, frame: PlacementFrame, reasons: ReasonId[] = []): PlacedDrawing {
  const { effects: e, distances: d } = drawing;
  const x = position(drawing.horizontal, drawing.width, e.left, e.right, true, frame, reasons);
  const y = position(drawing.vertical, drawing.height, e.top, e.bottom, false, frame, reasons);
  return {
    x, y, width: drawing.width, height: drawing.height, drawing,
    keepOut: { left: x - e.left - d.left, right: x + drawing.width + e.right + d.right, top: y - e.top - d.top, bottom: y + drawing.height + e.bottom + d.bottom },
  };
}

const NARROWEST_SPAN = 18;

/**
 * The spans a line occupying [top, bottom) may use in a column beside placed drawings; `moveTo` when
 * none is left, the nearest bottom edge among the areas in the way.
 */
export function spansBeside(top: number, bottom: number, column: Span, placed: readonly PlacedDrawing[]): { spans: Span[]; moveTo?: number } {
  let free: Span[] = [{ ...column }];
  const blocking = placed.filter((p) => p.keepOut.top < bottom - 0.01 && p.keepOut.bottom > top + 0.01
    && p.keepOut.right > column.start && p.keepOut.left < column.end);
  for (const area of blocking) {
    let from = area.keepOut.left;
    let to = area.keepOut.right;
    const { wrap, side } = area.drawing;
    if (wrap === 'topAndBottom') [from, to] = [column.start, column.end];
    else if (side === 'left') to = column.end;
    else if (side === 'right') from = column.start;
    else if (side === 'largest') {
      if (from - column.start >= column.end - to) to = column.end;
      else from = column.start;
    }
    free = free.flatMap((span) => [
      { start: span.start, end: Math.min(span.end, from) },
      { start: Math.max(span.start, to), end: span.end },
    ]).filter((span) => span.end - span.start > 0);
  }
  const spans = free.filter((span) => span.end - span.start >= NARROWEST_SPAN);
  if (spans.length || !blocking.length) return { spans };
  return { spans, moveTo: Math.min(...blocking.map((p) => p.keepOut.bottom)) };
}

/** The size of a VML shape from its style; undefined for a length in units not followed. */
export function vmlLength(value: string | undefined): number | undefined {
  if (value === undefined) return undefined;
  const match = /^(-?[\d.]+)(pt|in|cm|mm|pc|px)?$/.exec(value.trim());
  if (!match) return undefined;
  const n = Number(match[1]);
  const unit = match[2] ?? 'px';
  return n * { pt: 1, in: 72, cm: 72 / 2.54, mm: 72 / 25.4, pc: 12, px: 0.75 }[unit]!;
}

const vmlStyle = (shape: XmlElement | undefined): Record<string, string> =>
  Object.fromEntries((attributeOf(shape, 'style') ?? '').split(';').map((p) => p.split(':').map((s) => s.trim())).filter((p) => p.length === 2));

const VML_SHAPES = new Set(['v:shape', 'v:rect', 'v:roundrect', 'v:oval', 'v:line', 'v:polyline', 'v:arc', 'v:curve', 'v:image', 'v:group']);
const DEFAULT_STROKE = 0.72;

/** The size of an inline VML shape: its style's width and height, 50 × 50 points without them. */
export function vmlBox(pict: XmlElement, reasons: ReasonId[]): InlineBox {
  // The shape, not the shape type that Word writes before it as its template.
  const shape = contentOf(pict).find((c) => VML_SHAPES.has(c.name));
  const style = vmlStyle(shape);
  const width = vmlLength(style.width);
  const height = vmlLength(style.height);
  if ((style.width && width === undefined) || (style.height && height === undefined)) reasons.push('vmlDrawingLengthUnits');
  return { type: 'box', width: width ?? 50, height: height ?? 50 };
}

/** Whether a shape's outline is drawn: its own `stroked`, else its shape type's, else drawn. */
function strokeDrawn(element: XmlElement, shape: XmlElement): boolean {
  const typeId = attributeOf(shape, 'type')?.replace(/^#/, '');
  const shapeType = typeId ? contentOf(element).find((c) => c.name === 'v:shapetype' && attributeOf(c, 'id') === typeId) : undefined;
  const stroked = attributeOf(shape, 'stroked') ?? attributeOf(shapeType, 'stroked') ?? 't';
  return !['f', 'false'].includes(stroked);
}

/** Where a VML picture or shape, or an embedded object (`w:object`), is met, and how Word lays it out there. */
export interface VmlSetting {
  story: 'body' | 'header' | 'footer' | 'footnote' | 'endnote' | 'textBox';
  compatibilityMode: number;
}

/**
 * A VML drawing or embedded object as the line layout takes it: an inline box, or nothing when it
 * takes no part in the layout. What it cannot reproduce goes into `reasons`; floating shapes, which
 * text would flow around, take no part here.
 */
export function readVml(element: XmlElement, setting: VmlSetting, reasons: ReasonId[]): InlineBox | undefined {
  const isObject = element.name === 'w:object';
  const shapes = contentOf(element).filter((c) => VML_SHAPES.has(c.name));
  if (shapes.length === 0) {
    if (isObject) reasons.push('embeddedObjectWithoutShape');
    return undefined;
  }
  if (shapes.length > 1) reasons.push('vmlDrawingMoreShape');
  const shape = shapes[0];
  const style = vmlStyle(shape);
  const oldMode = setting.compatibilityMode === 11 || setting.compatibilityMode === 12;
  if (oldMode && (isObject || style.position === 'absolute' || setting.story === 'header' || setting.story === 'footer' || setting.story === 'textBox')) {
    reasons.push('vmlShapeTextFlows');
  }
  if (style.position === 'absolute') {
    const wrap = contentOf(shape).find((c) => c.name === 'w10:wrap');
    if (wrap && attributeOf(wrap, 'type') !== 'none') reasons.push('vmlDrawingTextFlows');
    return undefined;
  }
  if (!style.width !== !style.height) reasons.push('vmlDrawingWidthBut');
  else if (!style.width) {
    const picture = contentOf(shape).some((c) => c.name === 'v:imagedata');
    reasons.push(isObject ? 'embeddedObjectNoSize' : picture ? 'vmlPictureNoSize' : 'vmlDrawingNoSize');
  }
  const box = vmlBox(element, reasons);
  if (oldMode || shape.name === 'v:image' || !strokeDrawn(element, shape)) return box;
  const weight = vmlLength(attributeOf(shape, 'strokeweight')) ?? DEFAULT_STROKE;
  return { type: 'box', width: box.width + weight, height: box.height + weight };
}

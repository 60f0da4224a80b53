// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { placeDrawing, readDrawing, spansBeside, vmlBox, type FloatingDrawing, type PlacementFrame } from './drawings';
import type { DrawingItem } from './model/content';
import { parseXmlPart } from './model/package';
import type { ReasonId } from './reasons';

const NS = 'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:v="urn:schemas-microsoft-com:vml" xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
const item = (xml: string, inline: boolean, width: number, height: number): DrawingItem => ({ kind: 'drawing', inline, width, height, element: parseXmlPart(xml.replace('>', ` ${NS}>`), 'd.xml') });
const frame = (odd: boolean): PlacementFrame => ({
  pageWidth: 600, pageHeight: 800, margins: { left: 100, right: 100, top: 72, bottom: 72 }, column: { x: 100, width: 400 },
  paragraphTop: 200, line: { top: 200, height: 14 }, character: 150, odd,
});
const floating = (wrap: string, h: string, distances = 'distL="0" distR="0"') =>
  readDrawing(item(`<wp:anchor ${distances} distT="0" distB="0"><wp:positionH relativeFrom="column">${h}</wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>${wrap}</wp:anchor>`, false, 100, 50)) as FloatingDrawing;

describe('drawings', () => {
  it('makes an inline picture of one inch by half an inch a box of 72 × 36 points', () => {
    expect(readDrawing(item('<wp:inline><wp:extent cx="914400" cy="457200"/></wp:inline>', true, 72, 36))).toEqual({ type: 'box', width: 72, height: 36 });
  });

  it('ignores a drawing the text does not flow around', () => {
    expect(readDrawing(item('<wp:anchor><wp:wrapNone/></wp:anchor>', false, 10, 10))).toBeUndefined();
  });

  it.each<[string, string, string, string, [number, number][]]>([
    ['a square picture at the left leaves the rest minus its distance', '<wp:wrapSquare wrapText="bothSides"/>', '<wp:align>left</wp:align>', 'distL="0" distR="114300"', [[109, 400]]],
    ['one in the middle with largest leaves the wider side only', '<wp:wrapSquare wrapText="largest"/>', '<wp:posOffset>1651000</wp:posOffset>', 'distL="0" distR="0"', [[230, 400]]],
    ['a span of 17 points is dropped', '<wp:wrapSquare wrapText="bothSides"/>', '<wp:posOffset>215900</wp:posOffset>', 'distL="0" distR="0"', [[117, 400]]],
    ['top and bottom leaves nothing beside it', '<wp:wrapTopAndBottom/>', '<wp:align>left</wp:align>', 'distL="0" distR="0"', []],
  ])('%s', (_, wrap, h, distances, expected) => {
    const placed = placeDrawing(floating(wrap, h, distances), frame(true));
    const shifted = { ...placed, keepOut: { ...placed.keepOut, left: placed.keepOut.left - 100, right: placed.keepOut.right - 100 } };
    const { spans, moveTo } = spansBeside(200, 214, { start: 0, end: 400 }, [shifted]);
    expect(spans.map((s) => [s.start, s.end])).toEqual(expected);
    if (!expected.length) expect(moveTo).toBeCloseTo(250, 6);
  });

  it('places a picture aligned inside against the margin at the left margin on odd pages and the right on even ones', () => {
    const picture = readDrawing(item('<wp:anchor><wp:positionH relativeFrom="margin"><wp:align>inside</wp:align></wp:positionH><wp:positionV relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:wrapSquare/></wp:anchor>', false, 100, 50)) as FloatingDrawing;
    expect(placeDrawing(picture, frame(true)).x).toBe(100);
    expect(placeDrawing(picture, frame(false)).x).toBe(400);
    const reasons: ReasonId[] = [];
    placeDrawing({ ...picture, horizontal: { from: 'column', align: 'inside' } }, frame(true), reasons);
    expect(reasons).toEqual(['drawingLinedUpInside']);
  });

  it('sizes a VML shape from its style, 1in by 36pt being 72 × 36 points', () => {
    const reasons: ReasonId[] = [];
    expect(vmlBox(parseXmlPart(`<w:pict ${NS}><v:rect style="width:1in;height:36pt"/></w:pict>`, 'v.xml'), reasons)).toEqual({ type: 'box', width: 72, height: 36 });
    vmlBox(parseXmlPart(`<w:pict ${NS}><v:rect style="width:2em"/></w:pict>`, 'v.xml'), reasons);
    expect(reasons).toEqual(['vmlDrawingLengthUnits']);
  });
});

import { describe, expect, it } from 'vitest';
import { applyAdjustments, contrastFactor, dragCrop, NO_ADJUSTMENTS, ratioBox, rotated, sourceSize, transformedSize, type CropBox } from './imageEditing';

const box = (x: number, y: number, w: number, h: number): CropBox => ({ x, y, w, h });
const rounded = (b: CropBox) => Object.fromEntries(Object.entries(b).map(([k, v]) => [k, Math.round(v * 1e6) / 1e6]));

describe('crop box', () => {
  it.each([
    ['move, clamped to the image', box(0.2, 0.2, 0.5, 0.5), 'move', 0.6, -0.4, box(0.5, 0, 0.5, 0.5)],
    ['west edge, stopping 0.05 before the east edge', box(0.2, 0.2, 0.5, 0.5), 'w', 0.9, 0, box(0.65, 0.2, 0.05, 0.5)],
    ['west edge, stopping at 0', box(0.2, 0.2, 0.5, 0.5), 'w', -0.5, 0, box(0, 0.2, 0.7, 0.5)],
    ['east edge, up to the image edge', box(0.2, 0.2, 0.5, 0.5), 'e', 0.6, 0, box(0.2, 0.2, 0.8, 0.5)],
    ['north edge', box(0.2, 0.2, 0.5, 0.5), 'n', 0, -0.1, box(0.2, 0.1, 0.5, 0.6)],
    ['south edge, at least 0.05', box(0.2, 0.2, 0.5, 0.5), 's', 0, -0.9, box(0.2, 0.2, 0.5, 0.05)],
    ['north-west corner', box(0.2, 0.2, 0.5, 0.5), 'nw', -0.1, -0.1, box(0.1, 0.1, 0.6, 0.6)],
    ['south-east corner', box(0.2, 0.2, 0.5, 0.5), 'se', 0.1, 0.2, box(0.2, 0.2, 0.6, 0.7)],
  ] as const)('%s', (_case, start, handle, dx, dy, expected) => {
    expect(rounded(dragCrop(start, handle, dx, dy, null, 1))).toEqual(rounded(expected));
  });

  it('keeps a chosen ratio after a resize, not after a move', () => {
    // 16:9 on a 2:1 stage: the box's fractions have width over height 8/9.
    const resized = dragCrop(box(0, 0, 0.5, 0.5), 'e', 0.3, 0, 16 / 9, 2);
    expect(rounded(resized)).toEqual(rounded(box(0, 0, 0.8, 0.9)));
    expect(dragCrop(box(0, 0, 0.5, 0.5), 'move', 0.1, 0, 16 / 9, 2)).toEqual(box(0.1, 0, 0.5, 0.5));
  });

  it.each([
    ['16:9 on a square', 16 / 9, 1, box(0, 7 / 32, 1, 9 / 16)],
    ['1:1 on a 2:1 stage', 1, 2, box(0.25, 0, 0.5, 1)],
    ['4:3 on a 4:3 stage', 4 / 3, 4 / 3, box(0, 0, 1, 1)],
  ])('centres the largest box for %s', (_case, ratio, aspect, expected) => {
    expect(rounded(ratioBox(ratio, aspect))).toEqual(rounded(expected));
  });

  it('turns within 0…359', () => {
    expect([rotated(0, -90), rotated(270, 90), rotated(90, 90)]).toEqual([270, 0, 180]);
  });
});

describe('drawing sizes', () => {
  it.each([
    [3000, 1500, 0, 760, { canvasWidth: 760, canvasHeight: 380 }],
    [3000, 1500, 90, 760, { canvasWidth: 380, canvasHeight: 760 }],
    [640, 480, 270, 760, { canvasWidth: 480, canvasHeight: 640 }],
    [640, 480, 180, Infinity, { canvasWidth: 640, canvasHeight: 480 }],
  ])('%i × %i turned %i, limit %s', (w, h, rotation, limit, expected) => {
    expect(transformedSize(w, h, rotation, limit)).toMatchObject(expected);
  });

  it.each([
    ['a raster picture at its natural size', { width: 4000, height: 3000 }, { width: 10, height: 10 }, false, { width: 4000, height: 3000 }],
    ['an SVG at its stored size, at most 2400', { width: 300, height: 150 }, { width: 4800, height: 1200 }, true, { width: 2400, height: 600 }],
    ['an SVG without any size', { width: 0, height: 0 }, { width: 0, height: 0 }, true, { width: 800, height: 600 }],
  ])('%s', (_case, natural, storedSize, isSvg, expected) => {
    expect(sourceSize(natural, storedSize, isSvg)).toEqual(expected);
  });
});

describe('adjustments', () => {
  const pixels = () => new Uint8ClampedArray([200, 100, 50, 255, 140, 140, 140, 128, 0, 255, 10, 0]);

  it.each([
    ['all at zero leave the pixels alone', NO_ADJUSTMENTS, [200, 100, 50, 255, 140, 140, 140, 128, 0, 255, 10, 0]],
    ['grayscale gives every channel the luminance', { ...NO_ADJUSTMENTS, grayscale: true }, [118, 118, 118, 255, 140, 140, 140, 128, 183, 183, 183, 0]],
    // The factor is 259 × 355 / (255 × 159), about 2.27.
    ['contrast 100 spreads the values away from the middle', { ...NO_ADJUSTMENTS, contrast: 100 }, [255, 65, 0, 255, 155, 155, 155, 128, 0, 255, 0, 0]],
    ['brightness is clamped at white and keeps alpha', { ...NO_ADJUSTMENTS, brightness: 100 }, [255, 255, 255, 255, 255, 255, 255, 128, 255, 255, 255, 0]],
    ['saturation −100 is gray', { ...NO_ADJUSTMENTS, saturation: -100 }, [118, 118, 118, 255, 140, 140, 140, 128, 183, 183, 183, 0]],
    ['saturation 100 doubles the distance from gray, clamped', { ...NO_ADJUSTMENTS, saturation: 100 }, [255, 82, 0, 255, 140, 140, 140, 128, 0, 255, 0, 0]],
  ])('%s', (_case, adjustments, expected) => {
    const data = pixels();
    applyAdjustments(data, adjustments);
    expect([...data]).toEqual(expected);
  });

  it('has a contrast factor of 1 at 0 and about 2.27 at 100', () => {
    expect([contrastFactor(0), contrastFactor(100)].map((f) => Math.round(f * 100) / 100)).toEqual([1, 2.27]);
  });
});

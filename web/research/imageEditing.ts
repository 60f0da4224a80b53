// The image editor's work: the crop box under the pointer, the colour adjustments on pixels, and
// the picture drawn rotated, mirrored, cut and adjusted. The maths is pure; drawing uses the
// page's canvas.
import { encodeCanvas, makeCanvas, MAX_IMAGE_SIDE, prepareBackground, type FittedImage } from './images';

export interface CropBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export type CropHandle = 'move' | 'n' | 's' | 'e' | 'w' | 'nw' | 'ne' | 'sw' | 'se';

export interface Adjustments {
  /** −100…100 each. */
  brightness: number;
  contrast: number;
  saturation: number;
  grayscale: boolean;
}

export interface Transform {
  /** 0, 90, 180 or 270. */
  rotation: number;
  flipH: boolean;
  flipV: boolean;
}

export interface EditState extends Transform {
  adjustments: Adjustments;
  crop: CropBox;
  /** Width over height of the crop, null when free. */
  ratio: number | null;
}

export const PREVIEW_SIDE = 760;
export const MIN_CROP_SIDE = 0.05;
export const WHOLE_IMAGE: CropBox = { x: 0, y: 0, w: 1, h: 1 };
export const NO_ADJUSTMENTS: Adjustments = { brightness: 0, contrast: 0, saturation: 0, grayscale: false };
export const UNEDITED: EditState = { rotation: 0, flipH: false, flipV: false, adjustments: NO_ADJUSTMENTS, crop: WHOLE_IMAGE, ratio: null };

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/**
 * The crop box after dragging `handle` by (dx, dy), fractions of the shown stage, from `start`.
 * After a resize a chosen ratio is kept; `aspect` is the stage's width over its height.
 */
export function dragCrop(start: CropBox, handle: CropHandle, dx: number, dy: number, ratio: number | null, aspect: number): CropBox {
  if (handle === 'move') {
    return { ...start, x: clamp(start.x + dx, 0, 1 - start.w), y: clamp(start.y + dy, 0, 1 - start.h) };
  }
  const box = { ...start };
  if (handle.includes('w')) {
    box.x = clamp(start.x + dx, 0, start.x + start.w - MIN_CROP_SIDE);
    box.w = start.x + start.w - box.x;
  } else if (handle.includes('e')) {
    box.w = clamp(start.w + dx, MIN_CROP_SIDE, 1 - start.x);
  }
  if (handle.includes('n')) {
    box.y = clamp(start.y + dy, 0, start.y + start.h - MIN_CROP_SIDE);
    box.h = start.y + start.h - box.y;
  } else if (handle.includes('s')) {
    box.h = clamp(start.h + dy, MIN_CROP_SIDE, 1 - start.y);
  }
  if (ratio !== null) {
    const e = ratio / aspect;
    box.h = Math.min(box.w / e, 1 - box.y);
    box.w = box.h * e;
  }
  return box;
}

/** The largest centred box of the given ratio on a stage of the given aspect (width over height). */
export function ratioBox(ratio: number, aspect: number): CropBox {
  let w = 1;
  let h = aspect / ratio;
  if (h > 1) {
    h = 1;
    w = ratio / aspect;
  }
  return { x: (1 - w) / 2, y: (1 - h) / 2, w, h };
}

/** The rotation after turning by ±90 degrees, within 0…359. */
export function rotated(rotation: number, by: -90 | 90): number {
  return (((rotation + by) % 360) + 360) % 360;
}

export function isUnedited(state: EditState): boolean {
  const { crop } = state;
  return state.rotation === 0 && !state.flipH && !state.flipV && state.ratio === null
    && crop.x === 0 && crop.y === 0 && crop.w === 1 && crop.h === 1 && isNeutral(state.adjustments);
}

/** The contrast factor: 1 at 0, about 2.27 at 100, about 0.22 at −100. */
export function contrastFactor(contrast: number): number {
  return (259 * (contrast + 255)) / (255 * (259 - contrast));
}

/** Brightness, contrast, saturation and grayscale on RGBA pixels, in place; alpha is left alone. */
export function applyAdjustments(pixels: Uint8ClampedArray, adjustments: Adjustments): void {
  if (isNeutral(adjustments)) return;
  const { brightness, contrast, saturation, grayscale } = adjustments;
  const b = brightness * 2.55;
  const f = contrastFactor(contrast);
  const s = 1 + saturation / 100;
  for (let i = 0; i < pixels.length; i += 4) {
    const r = f * (pixels[i] + b - 128) + 128;
    const g = f * (pixels[i + 1] + b - 128) + 128;
    const bl = f * (pixels[i + 2] + b - 128) + 128;
    const l = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
    if (grayscale) {
      pixels[i] = pixels[i + 1] = pixels[i + 2] = Math.round(l);
    } else if (saturation !== 0) {
      pixels[i] = Math.round(l + (r - l) * s);
      pixels[i + 1] = Math.round(l + (g - l) * s);
      pixels[i + 2] = Math.round(l + (bl - l) * s);
    } else {
      pixels[i] = Math.round(r);
      pixels[i + 1] = Math.round(g);
      pixels[i + 2] = Math.round(bl);
    }
  }
}

/**
 * The size a picture is drawn from: its natural size, else the size stored with it. An SVG is
 * always rasterised at its stored size, its longer side at most MAX_IMAGE_SIDE.
 */
export function sourceSize(natural: { width: number; height: number }, stored: { width: number; height: number }, isSvg: boolean) {
  const base = !isSvg && natural.width > 0 && natural.height > 0 ? natural : stored.width > 0 && stored.height > 0 ? stored : { width: 800, height: 600 };
  if (!isSvg) return base;
  const scale = Math.min(1, MAX_IMAGE_SIDE / Math.max(base.width, base.height));
  return { width: Math.round(base.width * scale), height: Math.round(base.height * scale) };
}

/** The canvas size of a picture of size w × h drawn rotated, at most `limit` on the longer side. */
export function transformedSize(width: number, height: number, rotation: number, limit = Infinity) {
  const scale = Math.min(1, limit / Math.max(width, height));
  const w = Math.max(1, Math.round(width * scale));
  const h = Math.max(1, Math.round(height * scale));
  return { w, h, canvasWidth: rotation % 180 === 0 ? w : h, canvasHeight: rotation % 180 === 0 ? h : w };
}

/** The picture rotated and mirrored on a new canvas; `size` is what it is drawn from (see sourceSize). */
export function renderTransformed(
  image: CanvasImageSource,
  size: { width: number; height: number },
  transform: Transform,
  limit = Infinity,
): HTMLCanvasElement {
  const { w, h, canvasWidth, canvasHeight } = transformedSize(size.width, size.height, transform.rotation, limit);
  const { canvas, context } = makeCanvas(canvasWidth, canvasHeight);
  context.translate(canvasWidth / 2, canvasHeight / 2);
  context.rotate((transform.rotation * Math.PI) / 180);
  context.scale(transform.flipH ? -1 : 1, transform.flipV ? -1 : 1);
  context.drawImage(image, -w / 2, -h / 2, w, h);
  return canvas;
}

/** The stored type of an edited picture: a PNG or an SVG (rasterised) becomes PNG, the rest JPEG. */
export function editedMime(storedSrc: string): 'image/png' | 'image/jpeg' {
  return storedSrc.startsWith('data:image/png') || storedSrc.startsWith('data:image/svg+xml') ? 'image/png' : 'image/jpeg';
}

/** The edited picture at full size, cut to the crop box, adjusted and encoded. */
export function renderEdited(image: CanvasImageSource, size: { width: number; height: number }, state: EditState, mime: 'image/png' | 'image/jpeg'): FittedImage {
  const full = renderTransformed(image, size, state);
  const W = full.width;
  const H = full.height;
  const x = Math.round(state.crop.x * W);
  const y = Math.round(state.crop.y * H);
  const width = Math.max(1, Math.round(state.crop.w * W));
  const height = Math.max(1, Math.round(state.crop.h * H));
  const { canvas, context } = makeCanvas(width, height);
  prepareBackground(context, mime);
  context.drawImage(full, x, y, width, height, 0, 0, width, height);
  if (!isNeutral(state.adjustments)) {
    const pixels = context.getImageData(0, 0, width, height);
    applyAdjustments(pixels.data, state.adjustments);
    context.putImageData(pixels, 0, 0);
  }
  return { src: encodeCanvas(canvas, mime, mime === 'image/jpeg' ? 0.92 : undefined), width, height };
}

function isNeutral(a: Adjustments): boolean {
  return a.brightness === 0 && a.contrast === 0 && a.saturation === 0 && !a.grayscale;
}

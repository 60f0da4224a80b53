// The road every new picture takes into the thesis: decoded by the page, downscaled when it is
// a large photograph, re-encoded, and its author read from the file's own metadata.
import { base64ToBytes, bytesToBase64 } from '../document/base64';
import { translate } from '../i18n';
import { imageSize, type PixelSize } from './imageSize';

/** The longer side of a stored raster picture, in pixels. */
export const MAX_IMAGE_SIDE = 2400;
/** The most pixels a raster picture may have to be decoded at all: beyond, the page would hold gigabytes. */
const MAX_IMAGE_PIXELS = 100_000_000;

/** MIME type by lower-cased file extension. */
export const IMAGE_MIME_TYPES: Readonly<Record<string, string>> = {
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  png: 'image/png',
  gif: 'image/gif',
  webp: 'image/webp',
  svg: 'image/svg+xml',
  bmp: 'image/bmp',
};

/** The extensions of the file dialog's image filter. */
export const IMAGE_EXTENSIONS: readonly string[] = Object.keys(IMAGE_MIME_TYPES);

const SVG_MIME = 'image/svg+xml';
/** Stands in for the size of an SVG that states none. */
const UNSIZED_SVG = { width: 800, height: 600 };
const JPEG_QUALITY = 0.9;

function extensionOf(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase();
}

/** The MIME type for a file name; an unknown extension reads as PNG. */
export function imageMimeType(fileName: string): string {
  return IMAGE_MIME_TYPES[extensionOf(fileName)] ?? 'image/png';
}

/**
 * The image's name for a file name: without a final image extension (in any case), else as it
 * stands, so that a caption such as "Fig. 3. Il Duomo" keeps its dots; "Immagine" when empty.
 */
export function imageNameOf(fileName: string): string {
  const trimmed = fileName.trim();
  const dot = trimmed.lastIndexOf('.');
  const cut = dot >= 0 && extensionOf(trimmed) in IMAGE_MIME_TYPES ? trimmed.slice(0, dot) : trimmed;
  return cut.trim() || translate('Immagine');
}

export function unreadableImage(): Error {
  return new Error(translate('Immagine non leggibile'));
}

/** A picture the page will not decode, for its size; its message names the size. */
export class TooLargeImageError extends Error {
  constructor(size: PixelSize) {
    super(translate('Immagine troppo grande ({width} × {height} pixel): si possono aggiungere immagini fino a 100 megapixel.', {
      width: size.width, height: size.height,
    }));
  }
}

/** Whether a picture of this size holds more pixels than the page will decode. */
export const hasTooManyPixels = (size: PixelSize): boolean => size.width * size.height > MAX_IMAGE_PIXELS;
const tooManyPixels = (size: PixelSize | null): size is PixelSize => size !== null && hasTooManyPixels(size);

export interface DecodedImage {
  image: HTMLImageElement;
  /** Lets go of the decoded pixels and of the address the bytes were read from. */
  release(): void;
}

/**
 * Decodes a picture's bytes from a blob address, which the engine reads however large the file
 * (a data URL of a large photograph is too long for it). A raster picture whose header states
 * more than `MAX_IMAGE_PIXELS` is refused before decoding; one whose header says nothing, once
 * decoded. Fails with "Immagine non leggibile" or a `TooLargeImageError`.
 */
export async function decodeImage(bytes: Uint8Array, mime: string): Promise<DecodedImage> {
  const stated = imageSize(bytes);
  if (tooManyPixels(stated)) throw new TooLargeImageError(stated);
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mime }));
  const image = new Image();
  const release = () => {
    image.removeAttribute('src');
    URL.revokeObjectURL(url);
  };
  image.src = url;
  try {
    await image.decode();
  } catch {
    release();
    throw unreadableImage();
  }
  const decoded = { width: image.naturalWidth, height: image.naturalHeight };
  // An SVG is drawn, not stored as pixels: its size is only the size it asks to be drawn at.
  if (mime !== SVG_MIME && tooManyPixels(decoded)) {
    release();
    throw new TooLargeImageError(decoded);
  }
  return { image, release };
}

/** A decoded image element for an address or data URL; fails with "Immagine non leggibile". */
export async function loadImage(src: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = src;
  try {
    await image.decode();
  } catch {
    throw unreadableImage();
  }
  return image;
}

export function toDataUrl(bytes: Uint8Array, mime: string): string {
  return `data:${mime};base64,${bytesToBase64(bytes)}`;
}

/** MIME type and bytes of a data URL ("image/png" when it names none); null when it is not one. */
export function dataUrlToBytes(url: string): { mime: string; bytes: Uint8Array } | null {
  const match = /^data:([^;,]*)((?:;[^;,]*)*),(.*)$/s.exec(url.trim());
  if (!match) return null;
  const mime = match[1].trim() || 'image/png';
  try {
    if (/;base64$/i.test(match[2])) {
      const text = match[3].replace(/\s+/g, '');
      return { mime, bytes: base64ToBytes(text.padEnd(Math.ceil(text.length / 4) * 4, '=')) };
    }
    return { mime, bytes: new TextEncoder().encode(decodeURIComponent(match[3])) };
  } catch {
    return null;
  }
}

function lastIndexOfPair(bytes: Uint8Array, a: number, b: number, from = bytes.length - 2): number {
  for (let i = from; i >= 0; i -= 1) if (bytes[i] === a && bytes[i + 1] === b) return i;
  return -1;
}

/**
 * True when a JPEG, PNG or WebP file stops before its end. Engines draw what arrived of such a
 * file and call it loaded; the thesis would keep half a picture.
 */
export function isTruncatedImage(bytes: Uint8Array): boolean {
  if (bytes[0] === 0xff && bytes[1] === 0xd8) {
    // Scan data escapes every 0xFF, so the end marker after the last scan is the real end.
    const scan = lastIndexOfPair(bytes, 0xff, 0xda);
    return scan < 0 || lastIndexOfPair(bytes, 0xff, 0xd9) < scan;
  }
  if (bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47) {
    const tail = new TextDecoder('latin1').decode(bytes.subarray(Math.max(0, bytes.length - 64)));
    return !tail.includes('IEND');
  }
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, 12));
  if (head.startsWith('RIFF') && head.endsWith('WEBP')) {
    const size = new DataView(bytes.buffer, bytes.byteOffset, 8).getUint32(4, true);
    return bytes.length < size + 8;
  }
  return false;
}

/** The size an image is stored with: its natural size, 800 × 600 for an SVG that has none. */
function storedSize(image: HTMLImageElement): { width: number; height: number } {
  const { naturalWidth: width, naturalHeight: height } = image;
  return width > 0 && height > 0 ? { width, height } : UNSIZED_SVG;
}

/** The stored type of a re-encoded picture: PNG stays PNG (it may be transparent), the rest becomes JPEG. */
export function encodedMime(mime: string): 'image/png' | 'image/jpeg' {
  return mime === 'image/png' ? 'image/png' : 'image/jpeg';
}

/** A canvas of the given size with its 2D context; a canvas the engine cannot make is a failure. */
export function makeCanvas(width: number, height: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context || canvas.width !== width || canvas.height !== height) throw unreadableImage();
  return { canvas, context };
}

/**
 * Paints white under what is drawn next when the result will be a JPEG: it has no transparency,
 * and transparent pixels would otherwise come out black.
 */
export function prepareBackground(context: CanvasRenderingContext2D, mime: string): void {
  if (mime !== 'image/jpeg') return;
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, context.canvas.width, context.canvas.height);
}

/** Lets go of a canvas's pixels at once rather than whenever the collector runs. */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

/** The canvas as a data URL of the given type; a canvas that encodes to nothing is a failure. */
export function encodeCanvas(canvas: HTMLCanvasElement, mime: 'image/png' | 'image/jpeg', quality?: number): string {
  const url = canvas.toDataURL(mime, quality);
  if (!url.startsWith(`data:${mime};base64,`) || url.length <= `data:${mime};base64,`.length) throw unreadableImage();
  return url;
}

export interface FittedImage {
  src: string;
  width: number;
  height: number;
}

/** The picture as it is stored: untouched up to 2400 px on the longer side (SVG always), else scaled down and re-encoded. */
export async function fitImage(bytes: Uint8Array, mime: string): Promise<FittedImage> {
  const decoded = await decodeImage(bytes, mime);
  try {
    const { width, height } = storedSize(decoded.image);
    const longer = Math.max(width, height);
    if (mime === SVG_MIME || longer <= MAX_IMAGE_SIDE) return { src: toDataUrl(bytes, mime), width, height };
    const scale = MAX_IMAGE_SIDE / longer;
    const size = { width: Math.round(width * scale), height: Math.round(height * scale) };
    const type = encodedMime(mime);
    const { canvas, context } = makeCanvas(size.width, size.height);
    try {
      prepareBackground(context, type);
      context.drawImage(decoded.image, 0, 0, size.width, size.height);
      return { src: encodeCanvas(canvas, type, type === 'image/jpeg' ? JPEG_QUALITY : undefined), ...size };
    } finally {
      releaseCanvas(canvas);
    }
  } finally {
    decoded.release();
  }
}

export interface ImageMeta {
  author: string;
  copyright: string;
}

// Only the six tags that name author and rights, each read from its own block.
const META_OPTIONS = {
  tiff: true,
  ifd0: { pick: ['Artist', 'Copyright'] },
  iptc: { pick: ['Byline', 'CopyrightNotice'] },
  xmp: { pick: ['creator', 'rights'] },
  exif: false,
  gps: false,
  interop: false,
  ifd1: false,
};

/**
 * A tag's value as text: lists joined with ", ", the values of an object with a space (an XMP
 * text in several languages; its language tag is not part of the text).
 */
function metaText(value: unknown): string {
  if (typeof value === 'string' || typeof value === 'number') return String(value).trim();
  if (Array.isArray(value)) return value.map(metaText).filter(Boolean).join(', ');
  if (value && typeof value === 'object') {
    return Object.entries(value).filter(([key]) => key !== 'lang').map(([, v]) => metaText(v)).filter(Boolean).join(' ');
  }
  return '';
}

const firstText = (tags: Record<string, unknown>, names: string[]) =>
  names.map((name) => metaText(tags[name])).find(Boolean) ?? '';

/** Author and copyright from the file's EXIF, IPTC and XMP blocks; empty when there are none or they cannot be read. */
export async function readImageMeta(bytes: Uint8Array): Promise<ImageMeta> {
  try {
    const { default: exifr } = await import('exifr');
    const tags = ((await exifr.parse(bytes, META_OPTIONS)) ?? {}) as Record<string, unknown>;
    return {
      author: firstText(tags, ['Artist', 'creator', 'Byline']),
      copyright: firstText(tags, ['Copyright', 'rights', 'CopyrightNotice']),
    };
  } catch {
    return { author: '', copyright: '' };
  }
}

/** The stored picture and its author for a file's bytes; fails with "Immagine non leggibile" or a `TooLargeImageError`. */
export async function prepareImage(bytes: Uint8Array, mime: string): Promise<FittedImage & { author: string }> {
  if (isTruncatedImage(bytes)) throw unreadableImage();
  const [{ author }, fitted] = await Promise.all([readImageMeta(bytes), fitImage(bytes, mime)]);
  return { ...fitted, author };
}

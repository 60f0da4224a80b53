// The pictures an exported document carries, read as the editor shows them. One of a type the
// format takes keeps its bytes, typed by what they are rather than by what the address says, and
// is decoded by the page only when its header does not tell its size; any other is drawn and
// carried as PNG, so an SVG's scripts, event handlers and outside references never travel, and
// so is one the page draws though its bytes are damaged further in. A picture the page cannot
// decode (or will not, for its size) or that stops before its end is left out, and its figure
// keeps its caption.
import type { DocNode } from '../document/project';
import { walkNodes } from '../document/text';
import { dataUrlToBytes, decodeImage, encodeCanvas, isTruncatedImage, makeCanvas, MAX_IMAGE_SIDE, releaseCanvas, hasTooManyPixels } from '../research/images';
import { imageSize, imageType, svgSize, type PixelSize } from '../research/imageSize';
import { walksWhole } from './pictureStructure';
import { figureHtmlData, pdfPageHtmlData, type RenderContext } from './html';

export interface PictureFile extends PixelSize {
  mime: string;
  bytes: Uint8Array;
}

/** The file a picture source becomes, or null when it stays out of the document. */
export type PictureReader = (src: string) => Promise<PictureFile | null>;

/** What a picture that states no size of its own (an SVG without one) is drawn at. */
const UNSIZED: PixelSize = { width: 800, height: 600 };
// The browser decodes pictures off the page's thread: a few at a time keep it busy without
// holding many decoded photographs at once.
const READING_AT_ONCE = 4;

/** "png", "jpeg", "svg", …: the media subtype without "+xml". */
export const mediaSubtype = (mime: string): string => (mime.split('/')[1] ?? 'bin').replace(/\+xml$/, '').toLowerCase();

/** The source a figure or attached page draws; '' for other nodes. */
export function pictureSource(node: DocNode, context: RenderContext): string {
  if (node.type === 'figure') return figureHtmlData(node, context).src;
  if (node.type === 'pdfPage') return pdfPageHtmlData(node, context).src;
  return '';
}

/** The sources of every figure and attached page, each once, in document order. */
export function pictureSources(context: RenderContext): string[] {
  const sources = new Set<string>();
  for (const chapter of context.project.chapters) {
    walkNodes(chapter.content, (node) => {
      const src = pictureSource(node, context);
      if (src) sources.add(src);
    });
  }
  return [...sources];
}

// The size the page draws the picture at. An SVG that states no size of its own is given one by
// the engine (300 × 150 in some), so its view box, when it has one, sets its proportions; a large
// SVG is drawn no larger than a stored photograph.
function drawnSize(image: HTMLImageElement, bytes: Uint8Array, mime: string): PixelSize {
  const natural = image.naturalWidth > 0 && image.naturalHeight > 0 ? { width: image.naturalWidth, height: image.naturalHeight } : null;
  const box = mime === 'image/svg+xml' ? svgSize(bytes) : null;
  const size = natural && box ? { width: natural.width, height: (natural.width * box.height) / box.width } : natural ?? box ?? UNSIZED;
  const scale = Math.min(1, MAX_IMAGE_SIDE / Math.max(size.width, size.height));
  return { width: Math.max(1, Math.round(size.width * scale)), height: Math.max(1, Math.round(size.height * scale)) };
}

function drawnPng(image: HTMLImageElement, size: PixelSize): Uint8Array {
  const { canvas, context } = makeCanvas(size.width, size.height);
  try {
    context.drawImage(image, 0, 0, size.width, size.height);
    const png = dataUrlToBytes(encodeCanvas(canvas, 'image/png'));
    if (!png) throw new Error('PNG not encoded');
    return png.bytes;
  } finally {
    releaseCanvas(canvas);
  }
}

// A JPEG's Exif block may turn it, and only its decoding tells the size the page shows it at.
const EXIF = [0x45, 0x78, 0x69, 0x66, 0, 0];
const EXIF_SEARCHED = 64 * 1024;

function mayBeTurned(bytes: Uint8Array): boolean {
  const head = bytes.subarray(0, EXIF_SEARCHED);
  for (let at = head.indexOf(EXIF[0]); at >= 0; at = head.indexOf(EXIF[0], at + 1)) {
    if (EXIF.every((byte, i) => head[at + i] === byte)) return true;
  }
  return false;
}

// A picture carried as it is needs no decoding when its own header gives its size and its bytes
// walk whole to their end: only one whose header says nothing, that is damaged further in, that
// may be turned, or that is too large is decoded (and refused).
function keptAsItIs(bytes: Uint8Array, mime: string, kept: ReadonlySet<string>): PictureFile | null {
  if (!kept.has(mime) || imageType(bytes) !== mime || walksWhole(bytes, mime) !== true) return null;
  if (mime === 'image/jpeg' && mayBeTurned(bytes)) return null;
  const size = imageSize(bytes);
  if (!size || size.width === 0 || size.height === 0 || hasTooManyPixels(size)) return null;
  return { mime, bytes, ...size };
}

/**
 * Reads pictures in the page, keeping the bytes of the raster types in `kept`. Only pictures
 * carried in the thesis (data URLs) are read; without a page (a worker, a test) none is.
 */
export function pictureReader(kept: ReadonlySet<string>): PictureReader {
  return async (src) => {
    const data = typeof Image === 'function' ? dataUrlToBytes(src) : null;
    if (!data || isTruncatedImage(data.bytes)) return null;
    const mime = imageType(data.bytes) ?? data.mime.toLowerCase();
    const asItIs = keptAsItIs(data.bytes, mime, kept);
    if (asItIs) return asItIs;
    try {
      const decoded = await decodeImage(data.bytes, mime);
      try {
        const size = drawnSize(decoded.image, data.bytes, mime);
        // The page draws more than some readers will open: a kept type whose bytes do not walk
        // whole is carried as what the page drew, never as the damaged file.
        if (kept.has(mime) && walksWhole(data.bytes, mime) !== false) return { mime, bytes: data.bytes, width: decoded.image.naturalWidth, height: decoded.image.naturalHeight };
        return { mime: 'image/png', bytes: drawnPng(decoded.image, size), ...size };
      } finally {
        decoded.release();
      }
    } catch {
      return null;
    }
  };
}

/** The reader of the e-book and office packages, which take PNG, JPEG and GIF as they are. */
export const readPackagePicture = pictureReader(new Set(['image/png', 'image/jpeg', 'image/gif']));

/** Every source read, a few at a time; `onStep` is told after each. Sources that stay out are not in the map. */
export async function readPictures(sources: readonly string[], read: PictureReader, onStep: () => void = () => undefined): Promise<Map<string, PictureFile>> {
  const pictures = new Map<string, PictureFile>();
  let next = 0;
  const reading = async () => {
    while (next < sources.length) {
      const src = sources[next++];
      const picture = await read(src);
      if (picture) pictures.set(src, picture);
      onStep();
    }
  };
  await Promise.all(Array.from({ length: Math.min(READING_AT_ONCE, sources.length) }, reading));
  return pictures;
}

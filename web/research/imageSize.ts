// Pixel sizes read from a picture's own header, without decoding it: a picture too large for the
// page to hold decoded is refused before the engine tries.

export interface PixelSize {
  width: number;
  height: number;
}

const sized = (width: number, height: number): PixelSize | null => (width > 0 && height > 0 ? { width, height } : null);

const startsWith = (bytes: Uint8Array, text: string, at = 0) =>
  [...text].every((ch, i) => bytes[at + i] === ch.charCodeAt(0));

function pngSize(view: DataView): PixelSize | null {
  return sized(view.getUint32(16), view.getUint32(20));
}

function gifSize(view: DataView): PixelSize | null {
  return sized(view.getUint16(6, true), view.getUint16(8, true));
}

// Start-of-frame markers; C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding) are not frames.
const isStartOfFrame = (marker: number) => marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
// Markers that stand alone, without a length: TEM, RST0-7 and a stray SOI.
const isStandalone = (marker: number) => marker === 0x01 || (marker >= 0xd0 && marker <= 0xd8);

// Follows the segment chain from marker to marker: a byte search would also find the frame of
// the thumbnail that a camera stores inside its EXIF segment.
function jpegSize(bytes: Uint8Array, view: DataView): PixelSize | null {
  let at = 2;
  while (at + 4 <= bytes.length) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    if (marker === 0xff) {
      at += 1;
      continue;
    }
    if (isStandalone(marker)) {
      at += 2;
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return null;
    const length = view.getUint16(at + 2);
    if (isStartOfFrame(marker)) return at + 9 <= bytes.length ? sized(view.getUint16(at + 7), view.getUint16(at + 5)) : null;
    if (length < 2) return null;
    at += 2 + length;
  }
  return null;
}

// RIFF container: "VP8 " (lossy), "VP8L" (lossless) or "VP8X" (extended) as the first chunk.
function webpSize(bytes: Uint8Array, view: DataView): PixelSize | null {
  if (startsWith(bytes, 'VP8 ', 12) && bytes.length >= 30) {
    return sized(view.getUint16(26, true) & 0x3fff, view.getUint16(28, true) & 0x3fff);
  }
  if (startsWith(bytes, 'VP8L', 12) && bytes.length >= 25 && bytes[20] === 0x2f) {
    const bits = view.getUint32(21, true);
    return sized((bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1);
  }
  if (startsWith(bytes, 'VP8X', 12) && bytes.length >= 30) {
    const u24 = (at: number) => bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
    return sized(u24(24) + 1, u24(27) + 1);
  }
  return null;
}

// The file header, then the information header: 40 bytes or more with signed 32-bit sides (a
// negative height is stored top-down), or the old 12-byte one with 16-bit sides.
function bmpSize(view: DataView): PixelSize | null {
  if (view.getUint32(14, true) === 12) return sized(view.getUint16(18, true), view.getUint16(20, true));
  return view.byteLength >= 26 ? sized(Math.abs(view.getInt32(18, true)), Math.abs(view.getInt32(22, true))) : null;
}

/** Width and height in pixels from a PNG, GIF, JPEG, WebP or BMP header; null for anything else. */
export function imageSize(bytes: Uint8Array): PixelSize | null {
  if (bytes.length < 24) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (startsWith(bytes, '\x89PNG\r\n\x1a\n')) return pngSize(view);
  if (startsWith(bytes, 'GIF8')) return gifSize(view);
  if (bytes[0] === 0xff && bytes[1] === 0xd8) return jpegSize(bytes, view);
  if (startsWith(bytes, 'RIFF') && startsWith(bytes, 'WEBP', 8)) return webpSize(bytes, view);
  if (startsWith(bytes, 'BM')) return bmpSize(view);
  return null;
}

/** The raster type the bytes themselves are, whatever a file name or address says; null when not one of these. */
export function imageType(bytes: Uint8Array): 'image/png' | 'image/jpeg' | 'image/gif' | 'image/webp' | 'image/bmp' | null {
  if (startsWith(bytes, '\x89PNG\r\n\x1a\n')) return 'image/png';
  if (bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'image/jpeg';
  if (startsWith(bytes, 'GIF8')) return 'image/gif';
  if (startsWith(bytes, 'RIFF') && startsWith(bytes, 'WEBP', 8)) return 'image/webp';
  return startsWith(bytes, 'BM') ? 'image/bmp' : null;
}

const VIEW_BOX = /viewBox\s*=\s*["']\s*[-+\d.eE]+[\s,]+[-+\d.eE]+[\s,]+([+\d.eE]+)[\s,]+([+\d.eE]+)\s*["']/;

/** The size of an SVG's view box, looked for in its first 400 bytes; null without one. */
export function svgSize(bytes: Uint8Array): PixelSize | null {
  const head = new TextDecoder().decode(bytes.subarray(0, 400));
  const box = VIEW_BOX.exec(head);
  return box ? sized(Number(box[1]), Number(box[2])) : null;
}

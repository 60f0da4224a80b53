// Whether a picture's bytes hold together from its header to its end, checked by walking its
// structure rather than decoding it. A picture kept as it is by its header is checked this way
// first, so one cut off or damaged after a sound header still goes to the page's decoder.
import { crc32 } from './zipWriter';

const PNG_SIGNATURE = 8;

/** PNG: every chunk's CRC matches, there is image data, and `IEND` ends the file exactly. */
function isWholePng(bytes: Uint8Array): boolean {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const typeOf = (at: number) => String.fromCharCode(...bytes.subarray(at + 4, at + 8));
  let sawImageData = false;
  for (let at = PNG_SIGNATURE; at + 12 <= bytes.length; ) {
    const length = view.getUint32(at);
    const end = at + 12 + length;
    if (end > bytes.length) return false;
    if (crc32(bytes.subarray(at + 4, end - 4)) !== view.getUint32(end - 4)) return false;
    const type = typeOf(at);
    if (type === 'IEND') return sawImageData && end === bytes.length;
    if (type === 'IDAT') sawImageData = true;
    at = end;
  }
  return false;
}

// The offset after a GIF's data sub-blocks starting at `at`, or -1 when they run past the end.
function afterSubBlocks(bytes: Uint8Array, at: number): number {
  while (at < bytes.length) {
    const size = bytes[at];
    if (size === 0) return at + 1;
    at += size + 1;
  }
  return -1;
}

const colourTableSize = (packed: number) => (packed & 0x80 ? 3 << ((packed & 7) + 1) : 0);

/** GIF: image descriptors and extension blocks, each with its sub-blocks, walk to the trailer. */
function isWholeGif(bytes: Uint8Array): boolean {
  let at = 13 + colourTableSize(bytes[10]);
  let sawImage = false;
  while (at >= 0 && at < bytes.length) {
    const introducer = bytes[at];
    if (introducer === 0x3b) return sawImage;
    if (introducer === 0x21) {
      at = afterSubBlocks(bytes, at + 2);
    } else if (introducer === 0x2c) {
      if (at + 10 >= bytes.length) return false;
      // The descriptor, its colour table, then the LZW code size before the image data.
      at = afterSubBlocks(bytes, at + 10 + colourTableSize(bytes[at + 9]) + 1);
      sawImage = true;
    } else {
      return false;
    }
  }
  return false;
}

const SOS = 0xda;
const EOI = 0xd9;
// Markers that stand alone, without a length: TEM and the restart markers.
const standsAlone = (marker: number) => marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7);

function hasEndMarkerFrom(bytes: Uint8Array, at: number): boolean {
  for (let i = bytes.indexOf(0xff, at); i >= 0 && i + 1 < bytes.length; i = bytes.indexOf(0xff, i + 1)) {
    if (bytes[i + 1] === EOI) return true;
  }
  return false;
}

/**
 * JPEG: the segments walk from the start marker through the first scan header, and an EOI follows
 * the scans. Entropy-coded data never holds FF D9, so the first one after the scan is the image's
 * end; phones often append data after it (a motion clip, a depth map), which is left alone.
 */
function isWholeJpeg(bytes: Uint8Array): boolean {
  let at = 2;
  while (at + 1 < bytes.length) {
    if (bytes[at] !== 0xff) return false;
    const marker = bytes[at + 1];
    if (marker === 0xff) { at++; continue; }
    if (standsAlone(marker)) { at += 2; continue; }
    if (marker === EOI || at + 3 >= bytes.length) return false;
    const length = (bytes[at + 2] << 8) | bytes[at + 3];
    if (length < 2) return false;
    at += 2 + length;
    if (marker === SOS) return hasEndMarkerFrom(bytes, at);
  }
  return false;
}

const CHECKS: Record<string, (bytes: Uint8Array) => boolean> = {
  'image/png': isWholePng,
  'image/gif': isWholeGif,
  'image/jpeg': isWholeJpeg,
};

/** Whether a picture of `mime` walks whole to its end; null for a type without a walk of its own. */
export const walksWhole = (bytes: Uint8Array, mime: string): boolean | null => CHECKS[mime]?.(bytes) ?? null;

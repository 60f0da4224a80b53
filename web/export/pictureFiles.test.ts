// @vitest-environment jsdom
// jsdom has image elements but decodes nothing: a picture the reader sends to decoding comes back
// refused here, one it keeps by its header comes back with the header's size.
import { describe, expect, it } from 'vitest';
import { dataUrlToBytes, toDataUrl } from '../research/images';
import { JPEG_30X30, PNG_10X10 } from './testing/officeThesis';
import { readPackagePicture } from './pictureFiles';

const bytesOf = (url: string) => dataUrlToBytes(url)!.bytes;

// A GIF whose header states 3 × 1 pixels.
const gif = bytesOf('data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==');
gif[6] = 3;

// The same JPEG with an Exif block, which may turn it on the page.
const jpeg = bytesOf(JPEG_30X30);
const exif = [0xff, 0xe1, 0x00, 0x12, ...new TextEncoder().encode('Exif\0\0II*\0'), 0x08, 0, 0, 0, 0, 0];
const turnable = Uint8Array.from([...jpeg.subarray(0, 2), ...exif, ...jpeg.subarray(2)]);

// A PNG whose header states more pixels than the page will take.
const huge = bytesOf(PNG_10X10);
new DataView(huge.buffer).setUint32(16, 30_000);
new DataView(huge.buffer).setUint32(20, 30_000);

// A PNG's chunks, each as the offset of its type and the offset after its CRC.
function pngChunk(png: Uint8Array, type: string): { at: number; end: number } {
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  for (let at = 8; at < png.length; at += 12 + view.getUint32(at)) {
    if (String.fromCharCode(...png.subarray(at + 4, at + 8)) === type) return { at: at + 4, end: at + 12 + view.getUint32(at) };
  }
  throw new Error(`no ${type} chunk`);
}
const png = bytesOf(PNG_10X10);
const idat = pngChunk(png, 'IDAT');
const cutAfterImageData = png.slice(0, idat.end);
const flippedImageData = png.slice();
flippedImageData[idat.at + 6] ^= 0x01;

// The same JPEG whose first Huffman table, after the frame header, claims one byte more than it
// holds, so its markers no longer walk to the scan.
const misstepped = jpeg.slice();
misstepped[misstepped.findIndex((byte, i) => byte === 0xff && misstepped[i + 1] === 0xc4) + 3] += 1;

const CASES: [string, string, { mime: string; width: number; height: number } | null][] = [
  ['a PNG keeps its bytes and its header size', PNG_10X10, { mime: 'image/png', width: 10, height: 10 }],
  ['a JPEG without Exif keeps its bytes and its header size', JPEG_30X30, { mime: 'image/jpeg', width: 30, height: 30 }],
  ['a GIF keeps its bytes and its header size', toDataUrl(gif, 'image/gif'), { mime: 'image/gif', width: 3, height: 1 }],
  ['a PNG labelled as a JPEG is typed by its bytes', toDataUrl(bytesOf(PNG_10X10), 'image/jpeg'), { mime: 'image/png', width: 10, height: 10 }],
  ['a JPEG with Exif is decoded to learn how it is shown', toDataUrl(turnable, 'image/jpeg'), null],
  ['a PNG too large for the page is refused', toDataUrl(huge, 'image/png'), null],
  ['text labelled as a PNG is decoded, and refused', `data:image/png;base64,${btoa('testo, non immagine')}`, null],
  ['a PNG cut before its end is refused', toDataUrl(bytesOf(PNG_10X10).subarray(0, 40), 'image/png'), null],
  ['a PNG cut after its image data is decoded, and refused', toDataUrl(cutAfterImageData, 'image/png'), null],
  ['a PNG with a flipped byte in its image data is decoded, and refused', toDataUrl(flippedImageData, 'image/png'), null],
  ['a GIF without its trailer is decoded, and refused', toDataUrl(gif.subarray(0, gif.length - 1), 'image/gif'), null],
  ['a JPEG with data after its end marker keeps its bytes', toDataUrl(Uint8Array.from([...jpeg, 0x00, 0x00, 0x00, 0x18, 0x66, 0x74, 0x79, 0x70]), 'image/jpeg'), { mime: 'image/jpeg', width: 30, height: 30 }],
  ['a JPEG without its end marker is decoded, and refused', toDataUrl(jpeg.subarray(0, jpeg.length - 2), 'image/jpeg'), null],
  ['a JPEG whose segments do not walk to its scan is decoded, and refused', toDataUrl(misstepped, 'image/jpeg'), null],
];

describe('readPackagePicture', () => {
  it.each(CASES)('%s', async (_, src, expected) => {
    const picture = await readPackagePicture(src);
    if (expected === null) expect(picture).toBeNull();
    else expect(picture).toEqual({ ...expected, bytes: bytesOf(src) });
  });
});

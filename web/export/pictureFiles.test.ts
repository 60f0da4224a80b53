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

const CASES: [string, string, { mime: string; width: number; height: number } | null][] = [
  ['a PNG keeps its bytes and its header size', PNG_10X10, { mime: 'image/png', width: 10, height: 10 }],
  ['a JPEG without Exif keeps its bytes and its header size', JPEG_30X30, { mime: 'image/jpeg', width: 30, height: 30 }],
  ['a GIF keeps its bytes and its header size', toDataUrl(gif, 'image/gif'), { mime: 'image/gif', width: 3, height: 1 }],
  ['a PNG labelled as a JPEG is typed by its bytes', toDataUrl(bytesOf(PNG_10X10), 'image/jpeg'), { mime: 'image/png', width: 10, height: 10 }],
  ['a JPEG with Exif is decoded to learn how it is shown', toDataUrl(turnable, 'image/jpeg'), null],
  ['a PNG too large for the page is refused', toDataUrl(huge, 'image/png'), null],
  ['text labelled as a PNG is decoded, and refused', `data:image/png;base64,${btoa('testo, non immagine')}`, null],
  ['a PNG cut before its end is refused', toDataUrl(bytesOf(PNG_10X10).subarray(0, 40), 'image/png'), null],
];

describe('readPackagePicture', () => {
  it.each(CASES)('%s', async (_, src, expected) => {
    const picture = await readPackagePicture(src);
    if (expected === null) expect(picture).toBeNull();
    else expect(picture).toEqual({ ...expected, bytes: bytesOf(src) });
  });
});

import { describe, expect, it } from 'vitest';
import { JPEG_30X30, PNG_40X30, svgChart } from '../export/testing/officeThesis';
import { dataUrlToBytes } from './images';
import { imageSize, svgSize } from './imageSize';

const base64 = (text: string) => Uint8Array.from(atob(text), (ch) => ch.charCodeAt(0));
const bytesOf = (dataUrl: string) => dataUrlToBytes(dataUrl)!.bytes;

// Files written by ImageMagick: 7 × 5 WebP lossy, lossless and with alpha (extended), a 9 × 4 GIF.
const WEBP_LOSSY = base64('UklGRjQAAABXRUJQVlA4ICgAAACQAQCdASoHAAUAAsBMJaACdLoAA5gA/ujXHrz1McX/5mj9JvpN3MAA');
const WEBP_LOSSLESS = base64('UklGRh4AAABXRUJQVlA4TBEAAAAvBgABAAfQmTJ3pv+BiOh/AAA=');
const WEBP_EXTENDED = base64('UklGRlwAAABXRUJQVlA4WAoAAAAQAAAABgAABAAAQUxQSAoAAAABB1DAiAhERP8DVlA4ICwAAACQAQCdASoHAAUAAgA0JaACdLoAA5gA/u2QP9amRj6MX/1wH/zgP/nAf0UAAA==');
const GIF_9X4 = base64('R0lGODlhCQAEAPAAAMwzMwAAACH5BAAAAAAALAAAAAAJAAQAAAIFhI+pywUAOw==');

// A bitmap's file and information headers (40 bytes), stored top-down (negative height), or an old
// core header (12 bytes) with 16-bit sides.
function bitmapHeader(width: number, height: number, core = false): Uint8Array {
  const bytes = new Uint8Array(core ? 26 : 54);
  const view = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4d]);
  view.setUint32(14, core ? 12 : 40, true);
  if (core) {
    view.setUint16(18, width, true);
    view.setUint16(20, height, true);
  } else {
    view.setInt32(18, width, true);
    view.setInt32(22, height, true);
  }
  return bytes;
}

const segment = (marker: number, payload: number[]) => [0xff, marker, (payload.length + 2) >> 8, (payload.length + 2) & 0xff, ...payload];
const frame = (marker: number, width: number, height: number) =>
  segment(marker, [8, height >> 8, height & 0xff, width >> 8, width & 0xff, 1, 1, 0x11, 0]);

// A camera's file: its EXIF segment carries a 160 × 120 thumbnail, frame and all, before the
// 4000 × 3000 frame of the photograph itself.
const CAMERA_JPEG = new Uint8Array([
  0xff, 0xd8,
  ...segment(0xe1, [...new TextEncoder().encode('Exif\0\0'), 0xff, 0xd8, ...frame(0xc0, 160, 120), 0xff, 0xd9]),
  ...segment(0xc4, new Array(20).fill(0)),
  ...frame(0xc2, 4000, 3000),
  0xff, 0xda, 0, 2,
]);

describe('picture sizes from headers', () => {
  it.each([
    ['PNG', bytesOf(PNG_40X30), { width: 40, height: 30 }],
    ['GIF', GIF_9X4, { width: 9, height: 4 }],
    ['baseline JPEG', bytesOf(JPEG_30X30), { width: 30, height: 30 }],
    ['JPEG with an EXIF thumbnail', CAMERA_JPEG, { width: 4000, height: 3000 }],
    ['lossy WebP', WEBP_LOSSY, { width: 7, height: 5 }],
    ['lossless WebP', WEBP_LOSSLESS, { width: 7, height: 5 }],
    ['extended WebP', WEBP_EXTENDED, { width: 7, height: 5 }],
    ['a header cut short', bytesOf(PNG_40X30).slice(0, 23), null],
    ['a JPEG without a frame', CAMERA_JPEG.slice(0, 40), null],
    ['an SVG', bytesOf(svgChart()), null],
    ['a bitmap stored top-down', bitmapHeader(20000, -20000), { width: 20000, height: 20000 }],
    ['a bitmap with a core header', bitmapHeader(640, 480, true), { width: 640, height: 480 }],
    ['bytes that only start like a bitmap', new Uint8Array(64).fill(0x42), null],
  ])('reads %s', (_, bytes, size) => {
    expect(imageSize(bytes)).toEqual(size);
  });

  it.each([
    ['a view box', '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100">', { width: 200, height: 100 }],
    ['commas in the view box', "<svg viewBox='-5,-5, 50.5,20'>", { width: 50.5, height: 20 }],
    ['a view box past 400 bytes', `<svg ${' '.repeat(400)}viewBox="0 0 10 10">`, null],
    ['no view box', '<svg width="10" height="10">', null],
    ['an empty view box', '<svg viewBox="0 0 0 10">', null],
  ])('reads an SVG with %s', (_, svg, size) => {
    expect(svgSize(new TextEncoder().encode(svg))).toEqual(size);
  });
});

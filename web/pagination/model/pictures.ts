// The pixel size and density of a picture, read from its header, for drawings that give no size.
// Every read stays inside the data; a header that ends early gives no size.

export interface PictureSize {
  width: number;
  height: number;
  /** dots per inch across and down, when the file says */
  dpiX?: number;
  dpiY?: number;
}

const startsWith = (data: Uint8Array, bytes: readonly number[]) => bytes.every((b, i) => data[i] === b);

function pngSize(data: Uint8Array, view: DataView): PictureSize | undefined {
  if (data.length < 24) return undefined;
  const size: PictureSize = { width: view.getUint32(16), height: view.getUint32(20) };
  for (let at = 8; at + 8 <= data.length;) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...data.subarray(at + 4, at + 8));
    if (type === 'pHYs' && at + 17 <= data.length && data[at + 16] === 1) {
      size.dpiX = view.getUint32(at + 8) * 0.0254;
      size.dpiY = view.getUint32(at + 12) * 0.0254;
    }
    if (type === 'IDAT' || type === 'IEND') break;
    at += 12 + length;
  }
  return size;
}

function jpegSize(data: Uint8Array, view: DataView): PictureSize | undefined {
  let density: Pick<PictureSize, 'dpiX' | 'dpiY'> = {};
  for (let at = 2; at + 4 <= data.length;) {
    if (data[at] !== 0xff) return undefined;
    const marker = data[at + 1];
    if (marker === 0xff) {
      at++;
      continue;
    }
    const length = view.getUint16(at + 2);
    // A length below 2 would not move the scan on.
    if (length < 2) return undefined;
    const body = at + 4;
    if (marker === 0xe0 && body + 12 <= data.length && startsWith(data.subarray(body), [0x4a, 0x46, 0x49, 0x46, 0])) {
      const units = data[body + 7];
      const x = view.getUint16(body + 8);
      const y = view.getUint16(body + 10);
      if (units === 1) density = { dpiX: x, dpiY: y };
      else if (units === 2) density = { dpiX: x * 2.54, dpiY: y * 2.54 };
    }
    const isFrame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (isFrame) {
      if (body + 5 > data.length) return undefined;
      return { height: view.getUint16(body + 1), width: view.getUint16(body + 3), ...density };
    }
    at += 2 + length;
  }
  return undefined;
}

function bmpSize(data: Uint8Array, view: DataView): PictureSize | undefined {
  if (data.length < 26) return undefined;
  const size: PictureSize = { width: view.getInt32(18, true), height: Math.abs(view.getInt32(22, true)) };
  if (data.length >= 46) {
    const x = view.getInt32(38, true);
    const y = view.getInt32(42, true);
    if (x > 0 && y > 0) Object.assign(size, { dpiX: x * 0.0254, dpiY: y * 0.0254 });
  }
  return size;
}

export function pictureSize(data: Uint8Array): PictureSize | undefined {
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  if (startsWith(data, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return pngSize(data, view);
  if (startsWith(data, [0xff, 0xd8])) return jpegSize(data, view);
  const signature = String.fromCharCode(...data.subarray(0, 6));
  if ((signature === 'GIF87a' || signature === 'GIF89a') && data.length >= 10) {
    return { width: view.getUint16(6, true), height: view.getUint16(8, true) };
  }
  if (startsWith(data, [0x42, 0x4d])) return bmpSize(data, view);
  return undefined;
}

// A QR code as PNG bytes, for the formats that embed pictures rather than SVG. The one helper of
// the renderer that needs the page: it draws on a canvas.
import { qrSvg } from './qrCode';

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('QR image not drawable'));
    image.src = src;
  });
}

/** Dark modules on white with a quiet zone of two modules, size × size pixels. */
export async function qrPng(text: string, size = 360): Promise<Uint8Array> {
  const svg = qrSvg(text, { color: '#111111', background: '#FFFFFF', quiet: 2 })
    .replace('<svg ', `<svg width="${size}" height="${size}" `);
  const image = await loadImage(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
  const canvas = document.createElement('canvas');
  canvas.width = size;
  canvas.height = size;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2D canvas');
  context.drawImage(image, 0, 0, size, size);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('PNG not encoded');
  return new Uint8Array(await blob.arrayBuffer());
}

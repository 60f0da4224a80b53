// A picture reader for tests without a page: pictures are judged by their headers where a page
// would decode them. A PNG, JPEG or GIF keeps its bytes at the size its header states; an SVG
// becomes a white PNG of its view box; anything else stays out.
import { dataUrlToBytes } from '../../research/images';
import { imageSize, imageType, svgSize } from '../../research/imageSize';
import type { PictureReader } from '../pictureFiles';
import { rgbPng } from './png';

const KEPT = new Set(['image/png', 'image/jpeg', 'image/gif']);

export const readByHeader: PictureReader = async (src) => {
  const data = dataUrlToBytes(src);
  if (!data) return null;
  const type = imageType(data.bytes);
  const size = imageSize(data.bytes);
  if (type && size && KEPT.has(type)) return { mime: type, bytes: data.bytes, ...size };
  const box = data.mime === 'image/svg+xml' ? svgSize(data.bytes) : null;
  return box ? { mime: 'image/png', bytes: rgbPng(box.width, box.height, () => [255, 255, 255]), ...box } : null;
};

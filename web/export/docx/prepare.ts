// The one stage of the Word export that needs the page: pictures are decoded (and, when Word
// cannot take their type, drawn and re-encoded as PNG) and QR codes are drawn. Each distinct
// source is prepared once, a few at a time; a picture that fails is left out.
import type { Project } from '../../document/project';
import { qrPng, renderContext } from '../html';
import { pictureReader, pictureSources, readPictures } from '../pictureFiles';
import type { PreparedDocx, PreparedImage } from './blocks';

const KEPT_TYPES: Readonly<Record<string, PreparedImage['type']>> = {
  'image/png': 'png', 'image/jpeg': 'jpg', 'image/gif': 'gif', 'image/bmp': 'bmp',
};
const readPicture = pictureReader(new Set(Object.keys(KEPT_TYPES)));
const QR_SIZE = 360;

export type Progress = (done: number, total: number) => void;

/** Pictures by source and QR codes by address; `onStep` is told after each one. */
export async function prepareDocxImages(project: Project, onStep: () => void = () => undefined): Promise<PreparedDocx> {
  const context = renderContext(project, 'print');
  const prepared: PreparedDocx = { images: new Map(), qr: new Map() };
  // A figure left out keeps its caption, an attached page its notice.
  for (const [src, picture] of await readPictures(pictureSources(context), readPicture, onStep)) {
    prepared.images.set(src, { data: picture.bytes, type: KEPT_TYPES[picture.mime], width: picture.width, height: picture.height });
  }
  if (context.qr.mode !== 'off') {
    for (const code of context.qr.list) {
      try {
        prepared.qr.set(code.url, await qrPng(code.url, QR_SIZE));
      } catch {
        // The appendix card keeps its number and address.
      }
      onStep();
    }
  }
  return prepared;
}

/** How many steps `prepareDocxImages` will report. */
export function preparationSteps(project: Project): number {
  const context = renderContext(project, 'print');
  return pictureSources(context).length + (context.qr.mode === 'off' ? 0 : context.qr.list.length);
}

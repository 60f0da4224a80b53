// The one stage of the Word export that needs the page: pictures are decoded (and, when Word
// cannot take their type, drawn and re-encoded as PNG) and QR codes are drawn. Each distinct
// source is prepared once, a few at a time; a picture that fails is left out.
import type { Project } from '../../document/project';
import { dataUrlToBytes, encodeCanvas, loadImage, makeCanvas } from '../../research/images';
import { figureHtmlData, pdfPageHtmlData, qrPng, renderContext } from '../html';
import type { RenderContext } from '../html';
import { walkNodes } from '../../document/text';
import type { PreparedDocx, PreparedImage } from './blocks';

const KEPT_TYPES: Readonly<Record<string, PreparedImage['type']>> = {
  'image/png': 'png', 'image/jpeg': 'jpg', 'image/gif': 'gif', 'image/bmp': 'bmp',
};
// What a picture that reports no size of its own (an SVG without one) is drawn at.
const UNSIZED = { width: 800, height: 600 };
const QR_SIZE = 360;
// The browser decodes pictures off the page's thread: a few at a time keep it busy without
// holding many decoded photographs at once.
const DECODING_AT_ONCE = 4;

/** The sources of every figure and attached page, each once, in document order. */
export function imageSources(context: RenderContext): string[] {
  const sources = new Set<string>();
  for (const chapter of context.project.chapters) {
    walkNodes(chapter.content, (node) => {
      const src = node.type === 'figure' ? figureHtmlData(node, context).src : node.type === 'pdfPage' ? pdfPageHtmlData(node, context).src : '';
      if (src) sources.add(src);
    });
  }
  return [...sources];
}

async function prepareImage(src: string): Promise<PreparedImage> {
  const image = await loadImage(src);
  const width = image.naturalWidth || UNSIZED.width;
  const height = image.naturalHeight || UNSIZED.height;
  const inline = dataUrlToBytes(src);
  const kept = inline ? KEPT_TYPES[inline.mime.toLowerCase()] : undefined;
  if (inline && kept) return { data: inline.bytes, type: kept, width, height };
  const { canvas, context } = makeCanvas(width, height);
  context.drawImage(image, 0, 0, width, height);
  const png = dataUrlToBytes(encodeCanvas(canvas, 'image/png'));
  if (!png) throw new Error('PNG not encoded');
  return { data: png.bytes, type: 'png', width, height };
}

export type Progress = (done: number, total: number) => void;

/** Pictures by source and QR codes by address; `onStep` is told after each one. */
export async function prepareDocxImages(project: Project, onStep: () => void = () => undefined): Promise<PreparedDocx> {
  const context = renderContext(project, 'print');
  const prepared: PreparedDocx = { images: new Map(), qr: new Map() };
  const sources = imageSources(context);
  let next = 0;
  const preparing = async () => {
    while (next < sources.length) {
      const src = sources[next++];
      try {
        prepared.images.set(src, await prepareImage(src));
      } catch {
        // The figure keeps its caption, the attached page its notice.
      }
      onStep();
    }
  };
  await Promise.all(Array.from({ length: Math.min(DECODING_AT_ONCE, sources.length) }, preparing));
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
  return imageSources(context).length + (context.qr.mode === 'off' ? 0 : context.qr.list.length);
}

// The pictures of an office document: the proportions of every inline picture in the thesis,
// measured once before the text is written, and the files they become inside the package.
import type { DocNode, Project } from '../../document/project';
import { walkNodes } from '../../document/text';
import { dataUrlToBytes, loadImage } from '../../research/images';
import { figureHtmlData, pdfPageHtmlData, type RenderContext } from '../html';
import { imageSize, svgSize, type PixelSize } from './imageSize';

/** Decodes a picture to learn its size when its header states none. */
export type SizeDecoder = (dataUrl: string) => Promise<PixelSize | null>;

/** The page decodes what it can draw; without a page (a worker, a test) nothing is decoded. */
export const decodeInPage: SizeDecoder = async (dataUrl) => {
  if (typeof Image !== 'function') return null;
  try {
    const image = await loadImage(dataUrl);
    return image.naturalWidth > 0 && image.naturalHeight > 0 ? { width: image.naturalWidth, height: image.naturalHeight } : null;
  } catch {
    return null;
  }
};

/** Height over width of a picture whose size cannot be learnt. */
export const UNKNOWN_ASPECT = 0.66;

/** The source a figure or attached page draws; '' for other nodes. */
export function pictureSource(node: DocNode, context: RenderContext): string {
  if (node.type === 'figure') return figureHtmlData(node, context).src;
  if (node.type === 'pdfPage') return pdfPageHtmlData(node, context).src;
  return '';
}

/** Height over width of every inline picture of the thesis, by its data URL. */
export async function pictureAspects(project: Project, context: RenderContext, decode: SizeDecoder): Promise<Map<string, number>> {
  const aspects = new Map<string, number>();
  const sources = new Set<string>();
  for (const chapter of project.chapters) {
    walkNodes(chapter.content, (node) => {
      const src = pictureSource(node, context);
      if (src.startsWith('data:')) sources.add(src);
    });
  }
  for (const src of sources) {
    const data = dataUrlToBytes(src);
    if (!data) continue;
    const size = imageSize(data.bytes) ?? (data.mime === 'image/svg+xml' ? svgSize(data.bytes) : null) ?? (await decode(src));
    aspects.set(src, size ? size.height / size.width : UNKNOWN_ASPECT);
  }
  return aspects;
}

export interface PackagePicture {
  path: string;
  mime: string;
  bytes: Uint8Array;
}

/** "png", "jpeg", "svg", …: the media subtype without "+xml". */
export const mediaSubtype = (mime: string): string => (mime.split('/')[1] ?? 'bin').replace(/\+xml$/, '').toLowerCase();

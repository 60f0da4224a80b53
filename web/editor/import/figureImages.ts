// Pictures that arrive with imported or pasted content move into the image manager; their
// figures then refer to them by id. Inline pictures (data URLs) are decoded, pictures on the
// web are downloaded once, through the same road as every other request of the page, and keep
// their address as their source. A picture that cannot be had keeps its address in the figure,
// drawn as a placeholder: the thesis never asks the network for it on display.
import type { DocNode, ImageAsset } from '../../document/project';
import { isSafeWebUrl } from '../../document/safeUrl';
import { translate } from '../../i18n';
import { fetchUrl, type FetchUrlResult } from '../../language/http';
import { dataUrlToBytes } from '../../research/images';
import { addImageFile } from '../imageFiles';

export type ImageAdder = (name: string, bytes: Uint8Array, mime: string, sourceUrl?: string) => Promise<ImageAsset>;
export type ImageFetcher = (url: string) => Promise<FetchUrlResult>;

/** A figure whose picture is not in the manager yet, by its src and caption. */
export interface FigureSource {
  src: string;
  caption: string;
}

/** A src the manager can take: an inline picture or an address on the web. */
export function isAdoptableSrc(src: unknown): src is string {
  return typeof src === 'string' && (src.startsWith('data:') || isSafeWebUrl(src));
}

async function download(url: string, fetchImage: ImageFetcher): Promise<{ mime: string; bytes: Uint8Array } | null> {
  try {
    const { contentType, bytes } = await fetchImage(url);
    const mime = contentType.split(';')[0].trim().toLowerCase();
    return mime.startsWith('image/') ? { mime, bytes } : null;
  } catch {
    return null;
  }
}

/**
 * The manager's id for each src (null where the picture could not be had or was refused); the
 * same picture used twice enters the manager once and is downloaded once.
 */
export async function adoptFigureSources(
  figures: FigureSource[],
  addImage: ImageAdder = addImageFile,
  fetchImage: ImageFetcher = fetchUrl,
): Promise<Map<string, string | null>> {
  const adopted = new Map<string, string | null>();
  for (const { src, caption } of figures) {
    if (adopted.has(src)) continue;
    const remote = !src.startsWith('data:');
    const picture = remote ? await download(src, fetchImage) : dataUrlToBytes(src);
    const name = caption.trim() || translate('Immagine importata');
    const added = picture ? addImage(name, picture.bytes, picture.mime, remote ? src : undefined) : Promise.reject();
    adopted.set(src, await added.then((image) => image.id, () => null));
  }
  return adopted;
}

function collect(node: DocNode, found: FigureSource[]): void {
  const src = node.attrs?.src;
  if (node.type === 'figure' && !node.attrs?.imageId && isAdoptableSrc(src)) {
    found.push({ src, caption: String(node.attrs?.caption ?? '') });
  }
  node.content?.forEach((child) => collect(child, found));
}

function rewrite(node: DocNode, adopted: Map<string, string | null>): DocNode {
  const imageId = node.type === 'figure' && !node.attrs?.imageId ? adopted.get(String(node.attrs?.src)) : undefined;
  if (imageId) return { ...node, attrs: { ...node.attrs, imageId, src: null } };
  if (!node.content) return node;
  return { ...node, content: node.content.map((child) => rewrite(child, adopted)) };
}

export async function adoptFigureImages(
  doc: DocNode,
  addImage: ImageAdder = addImageFile,
  fetchImage: ImageFetcher = fetchUrl,
): Promise<DocNode> {
  const figures: FigureSource[] = [];
  collect(doc, figures);
  if (figures.length === 0) return doc;
  return rewrite(doc, await adoptFigureSources(figures, addImage, fetchImage));
}

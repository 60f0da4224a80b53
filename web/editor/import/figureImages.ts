// Images that arrive inside an imported document (as data URLs) move into the image manager;
// their figures then refer to them by id.
import type { DocNode, ImageAsset } from '../../document/project';
import { translate } from '../../i18n';
import { addImportedImage } from './importedImage';

export type ImageAdder = (name: string, bytes: Uint8Array, mime: string) => Promise<ImageAsset>;

/** MIME type and bytes of a data URL; null when it is not one. */
export function decodeDataUrl(url: string): { mime: string; bytes: Uint8Array } | null {
  const match = /^data:([^;,]*)((?:;[^;,]*)*),(.*)$/s.exec(url.trim());
  if (!match) return null;
  const mime = match[1].trim() || 'image/png';
  try {
    if (/;base64$/i.test(match[2])) {
      const binary = atob(match[3].replace(/\s+/g, ''));
      return { mime, bytes: Uint8Array.from(binary, (ch) => ch.charCodeAt(0)) };
    }
    return { mime, bytes: new TextEncoder().encode(decodeURIComponent(match[3])) };
  } catch {
    return null;
  }
}

async function adopt(node: DocNode, addImage: ImageAdder, added: Map<string, string | null>): Promise<DocNode> {
  const src = node.attrs?.src;
  if (node.type === 'figure' && typeof src === 'string' && src.startsWith('data:')) {
    if (!added.has(src)) {
      // The same picture used twice in the document enters the manager once.
      const decoded = decodeDataUrl(src);
      const caption = String(node.attrs?.caption ?? '').trim();
      const name = caption || translate('Immagine importata');
      added.set(src, decoded ? await addImage(name, decoded.bytes, decoded.mime).then((image) => image.id, () => null) : null);
    }
    const imageId = added.get(src);
    // A picture the manager refused stays in the figure as it came.
    return imageId ? { ...node, attrs: { ...node.attrs, imageId, src: null } } : node;
  }
  if (!node.content) return node;
  const content: DocNode[] = [];
  for (const child of node.content) content.push(await adopt(child, addImage, added));
  return { ...node, content };
}

export function adoptFigureImages(doc: DocNode, addImage: ImageAdder = addImportedImage): Promise<DocNode> {
  return adopt(doc, addImage, new Map());
}

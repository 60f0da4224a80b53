import { Node } from '@tiptap/core';
import { idAttribute } from '../blockIds';
import { isInlineImageSrc, isSafeImageSrc, safeOrNull } from '../../document/safeUrl';

export interface FigureAttrs {
  id?: string | null;
  imageId?: string | null;
  src?: string | null;
  caption?: string;
  width?: number;
}

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    figure: { insertFigure: (attrs: FigureAttrs) => ReturnType };
  }
}

function widthOf(el: HTMLElement): number {
  const width = Number(el.getAttribute('data-width'));
  return Number.isFinite(width) && width > 0 ? width : 80;
}

/** Attributes of a figure element (ours, or any figure holding an image). */
function figureAttrs(el: HTMLElement) {
  const img = el.querySelector('img');
  return {
    id: el.getAttribute('data-id') || null,
    imageId: el.getAttribute('data-image-id') || null,
    src: safeOrNull(img?.getAttribute('src') || el.getAttribute('data-remote-src'), isSafeImageSrc),
    caption: el.querySelector('figcaption')?.textContent?.trim() ?? '',
    width: widthOf(el),
  };
}

/** A figure: an image of the image manager (or an imported one) with its caption. */
export const Figure = Node.create({
  name: 'figure',
  group: 'block',
  atom: true,
  draggable: true,
  selectable: true,

  addAttributes() {
    // Read by the parse rules alone: left to the library, an img's own width="600" or an
    // untrimmed src would override them.
    const ruled = { parseHTML: () => null, renderHTML: () => ({}) };
    return {
      id: idAttribute,
      imageId: { default: null, ...ruled },
      src: { default: null, ...ruled },
      caption: { default: '', ...ruled },
      width: { default: 80, ...ruled },
      // Set only by the export transforms for survey charts: such figures are not numbered.
      plain: { default: null, rendered: false },
    };
  },

  parseHTML() {
    return [
      { tag: 'figure[data-figure]', priority: 70, getAttrs: (el) => figureAttrs(el as HTMLElement) },
      {
        tag: 'figure',
        priority: 60,
        getAttrs: (el) => ((el as HTMLElement).querySelector('img') ? figureAttrs(el as HTMLElement) : false),
      },
      {
        tag: 'img[src]',
        getAttrs: (el) => {
          const img = el as HTMLElement;
          const src = img.getAttribute('src');
          if (!isSafeImageSrc(src)) return false;
          return { src: src.trim(), caption: img.getAttribute('alt') || img.getAttribute('title') || '', width: 80, imageId: null };
        },
      },
    ];
  },

  renderHTML({ node }) {
    const { id, imageId, src, caption, width } = node.attrs;
    const attrs: Record<string, string> = { 'data-figure': '', 'data-width': String(width ?? 80) };
    if (id) attrs['data-id'] = String(id);
    if (imageId) attrs['data-image-id'] = String(imageId);
    // An address on the web travels as data-remote-src: an img given it would fetch it as soon as
    // it is made, even in a copy never shown.
    if (isSafeImageSrc(src) && !isInlineImageSrc(src)) attrs['data-remote-src'] = src;
    return [
      'figure',
      attrs,
      ['img', { src: isInlineImageSrc(src) ? src : '', alt: String(caption ?? '') }],
      ['figcaption', {}, String(caption ?? '')],
    ];
  },

  addCommands() {
    return {
      insertFigure:
        (attrs) =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { caption: '', ...attrs } }),
    };
  },
});

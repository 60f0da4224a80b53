import { Node } from '@tiptap/core';
import { idAttribute } from '../blockIds';
import { pdfPageLock } from '../pdfPageLock';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    pdfPage: { insertPdfPages: (attachmentId: string, pages: number[]) => ReturnType };
  }
}

/** A page of an attached PDF, shown as an image and never editable. */
export const PdfPage = Node.create({
  name: 'pdfPage',
  group: 'block',
  atom: true,
  draggable: true,
  selectable: true,

  addAttributes() {
    return {
      id: idAttribute,
      attachmentId: {
        default: null,
        parseHTML: (el) => el.getAttribute('data-attachment') || null,
        renderHTML: (attrs) => (attrs.attachmentId ? { 'data-attachment': String(attrs.attachmentId) } : {}),
      },
      page: {
        default: 1,
        parseHTML: (el) => {
          const page = Number(el.getAttribute('data-page'));
          return Number.isInteger(page) && page > 0 ? page : 1;
        },
        renderHTML: (attrs) => ({ 'data-page': String(attrs.page ?? 1) }),
      },
    };
  },

  parseHTML() {
    return [{ tag: 'div[data-pdf-page]', priority: 60 }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['div', { 'data-pdf-page': '', ...HTMLAttributes }];
  },

  addCommands() {
    return {
      insertPdfPages:
        (attachmentId, pages) =>
        ({ commands }) =>
          commands.insertContent(pages.map((page) => ({ type: this.name, attrs: { attachmentId, page } }))),
    };
  },

  addProseMirrorPlugins() {
    return [pdfPageLock()];
  },
});

import { mergeAttributes, Node } from '@tiptap/core';
import { idAttribute } from '../blockIds';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    cite: { insertCite: (sourceId: string, locator?: string) => ReturnType };
  }
}

/** A citation of a bibliography source, with an optional page locator. */
export const Cite = Node.create({
  name: 'cite',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return {
      id: idAttribute,
      sourceId: {
        default: null,
        parseHTML: (el) => el.getAttribute('data-source') || null,
        renderHTML: (attrs) => (attrs.sourceId ? { 'data-source': String(attrs.sourceId) } : {}),
      },
      locator: {
        default: '',
        parseHTML: (el) => el.getAttribute('data-locator') ?? '',
        renderHTML: (attrs) => ({ 'data-locator': String(attrs.locator ?? '') }),
      },
    };
  },

  parseHTML() {
    return [{ tag: 'span[data-cite]', priority: 60 }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['span', mergeAttributes({ 'data-cite': '' }, HTMLAttributes)];
  },

  addCommands() {
    return {
      insertCite:
        (sourceId, locator = '') =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { sourceId, locator } }),
    };
  },
});

import { Node } from '@tiptap/core';
import { idAttribute } from '../blockIds';
import { INLINE_ATOM, markedElement } from './inlineAtom';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    cite: { insertCite: (sourceId: string, locator?: string) => ReturnType };
  }
}

/** A citation of a bibliography source, with an optional page locator. */
export const Cite = Node.create({
  name: 'cite',
  ...INLINE_ATOM,
  ...markedElement('span', 'data-cite'),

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

  addCommands() {
    return {
      insertCite:
        (sourceId, locator = '') =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { sourceId, locator } }),
    };
  },
});

import { Node } from '@tiptap/core';
import { idAttribute } from '../blockIds';
import { INLINE_ATOM, markedElement } from './inlineAtom';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    anchor: { insertAnchor: (label: string) => ReturnType };
  }
}

/** A bookmark: a named point of the text that cross-references can point to. */
export const Anchor = Node.create({
  name: 'anchor',
  ...INLINE_ATOM,
  ...markedElement('span', 'data-anchor'),

  addAttributes() {
    return {
      id: idAttribute,
      label: {
        default: 'Segnalibro',
        parseHTML: (el) => el.getAttribute('data-label') || 'Segnalibro',
        renderHTML: (attrs) => ({ 'data-label': String(attrs.label ?? '') }),
      },
    };
  },

  addCommands() {
    return {
      insertAnchor:
        (label) =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { label } }),
    };
  },
});

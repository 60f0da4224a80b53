import { mergeAttributes, Node } from '@tiptap/core';
import { idAttribute } from '../blockIds';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    anchor: { insertAnchor: (label: string) => ReturnType };
  }
}

/** A bookmark: a named point of the text that cross-references can point to. */
export const Anchor = Node.create({
  name: 'anchor',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,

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

  parseHTML() {
    return [{ tag: 'span[data-anchor]', priority: 60 }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['span', mergeAttributes({ 'data-anchor': '' }, HTMLAttributes)];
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

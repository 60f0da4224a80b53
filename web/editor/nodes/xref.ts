import { Node } from '@tiptap/core';
import { INLINE_ATOM } from './inlineAtom';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    xref: { insertXref: (target: string) => ReturnType };
  }
}

/** A cross-reference to a chapter or to a heading, figure or bookmark; its label follows the outline. */
export const Xref = Node.create({
  name: 'xref',
  ...INLINE_ATOM,

  addAttributes() {
    return {
      target: {
        default: null,
        parseHTML: (el) => el.getAttribute('data-target') || null,
        renderHTML: () => ({}),
      },
    };
  },

  parseHTML() {
    // Above the link mark's a[href] rule, so a cross-reference never turns into a web link.
    return [{ tag: 'a[data-xref]', priority: 60 }];
  },

  renderHTML({ node }) {
    const target = String(node.attrs.target ?? '');
    return ['a', { 'data-xref': '', 'data-target': target, href: `#${target}` }, 'rimando'];
  },

  addCommands() {
    return {
      insertXref:
        (target) =>
        ({ commands }) =>
          commands.insertContent([
            { type: this.name, attrs: { target } },
            { type: 'text', text: ' ' },
          ]),
    };
  },
});

import { Node } from '@tiptap/core';
import { idAttribute } from '../blockIds';
import { INLINE_ATOM, markedElement } from './inlineAtom';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    footnote: { insertFootnote: (text?: string) => ReturnType };
  }
}

/** A footnote call in the text; the note's text lives in the attribute and is edited under the page. */
export const Footnote = Node.create({
  name: 'footnote',
  ...INLINE_ATOM,
  ...markedElement('sup', 'data-footnote'),

  addAttributes() {
    return {
      id: idAttribute,
      text: {
        default: '',
        parseHTML: (el) => el.getAttribute('data-text') ?? el.textContent ?? '',
        renderHTML: (attrs) => ({ 'data-text': String(attrs.text ?? '') }),
      },
    };
  },

  addCommands() {
    return {
      insertFootnote:
        (text = '') =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { text } }),
    };
  },
});

// The sentence being read, highlighted in the page: a range that follows later edits, kept out of
// the undo history, scrolled into view when it leaves the visible part of the sheet.
import { Extension, type Editor } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

export interface HighlightRange {
  from: number;
  to: number;
}

export const readAloudPluginKey = new PluginKey<HighlightRange | null>('scriptor-read-aloud');

const SCROLL_TOP_MARGIN = 40;
const SCROLL_BOTTOM_MARGIN = 60;

export const ReadAloudExtension = Extension.create({
  name: 'readAloud',
  addProseMirrorPlugins() {
    return [
      new Plugin<HighlightRange | null>({
        key: readAloudPluginKey,
        state: {
          init: () => null,
          apply: (tr, range) => {
            const set = tr.getMeta(readAloudPluginKey) as HighlightRange | null | undefined;
            if (set !== undefined) return set;
            if (!range || !tr.docChanged) return range;
            return { from: tr.mapping.map(range.from, 1), to: tr.mapping.map(range.to, -1) };
          },
        },
        props: {
          decorations: (state) => {
            const range = readAloudPluginKey.getState(state);
            if (!range || range.to <= range.from || range.to > state.doc.content.size) return null;
            return DecorationSet.create(state.doc, [Decoration.inline(range.from, range.to, { class: 'reading-now' })]);
          },
        },
      }),
    ];
  },
});

function scrollIntoSight(editor: Editor): void {
  if (editor.isDestroyed) return;
  const marked = editor.view.dom.querySelector('.reading-now');
  const scroller = marked?.closest('.editor-scroll');
  if (!marked || !scroller) return;
  const shown = scroller.getBoundingClientRect();
  const box = marked.getBoundingClientRect();
  if (box.top < shown.top + SCROLL_TOP_MARGIN || box.bottom > shown.bottom - SCROLL_BOTTOM_MARGIN) {
    marked.scrollIntoView({ behavior: 'smooth', block: 'center' });
  }
}

/** Highlights the range (null clears it). */
export function setReadingHighlight(editor: Editor | null, range: HighlightRange | null): void {
  if (!editor || editor.isDestroyed) return;
  editor.view.dispatch(editor.state.tr.setMeta(readAloudPluginKey, range).setMeta('addToHistory', false));
  if (range) requestAnimationFrame(() => scrollIntoSight(editor));
}

export function readingHighlight(editor: Editor): HighlightRange | null {
  return readAloudPluginKey.getState(editor.state) ?? null;
}

import type { Editor } from '@tiptap/core';
import { createDocument } from '@tiptap/core';
import { EditorState, TextSelection } from '@tiptap/pm/state';
import type { DocNode } from '../document/project';
import { repairIds } from './blockIds';

/**
 * Shows a document as a fresh editor state: the undo history of the previous chapter or language
 * must not reach into this one. Blocks without ids get them at once (out of the history).
 * Answers whether ids were added, so that the caller can store them.
 */
export function showDocument(editor: Editor, content: DocNode, keepSelection: boolean): boolean {
  const previous = editor.state.selection;
  const doc = createDocument(content as Parameters<typeof createDocument>[0], editor.schema);
  let state = EditorState.create({ doc, plugins: editor.state.plugins });
  if (keepSelection && previous.to <= doc.content.size) {
    try {
      state = state.apply(state.tr.setSelection(TextSelection.create(doc, previous.from, previous.to)));
    } catch {
      // The old position is no longer inside text: keep the start.
    }
  }
  editor.view.updateState(state);
  const repair = repairIds(editor.state, editor.storage.uniqueIds.isIdTaken);
  if (!repair) return false;
  editor.view.dispatch(repair.setMeta('preventUpdate', true));
  return true;
}

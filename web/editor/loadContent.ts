import type { Editor } from '@tiptap/core';
import { EditorState, TextSelection } from '@tiptap/pm/state';
import type { DocNode } from '../document/project';
import { repairIds } from './blockIds';
import { showableContent } from './showableContent';

/**
 * How a document was shown: as it is, with ids just given to blocks that lacked them (the caller
 * stores them), or altered to fit the schema (its readable text only: the caller keeps it out of
 * the store and out of reach of editing).
 */
export type ShowResult = 'shown' | 'idsAdded' | 'altered';

/**
 * Shows a document as a fresh editor state: the undo history of the previous chapter or language
 * must not reach into this one. Blocks without ids get them at once (out of the history).
 */
export function showDocument(editor: Editor, content: DocNode, keepSelection: boolean): ShowResult {
  const previous = editor.state.selection;
  // A node or mark this schema does not know (a newer version's file, a damaged one) would
  // otherwise empty the page or stop the editor: the rest of the chapter is shown as it is.
  const { doc, altered } = showableContent(editor.schema, content);
  let state = EditorState.create({ doc, plugins: editor.state.plugins });
  if (keepSelection && previous.to <= doc.content.size) {
    try {
      state = state.apply(state.tr.setSelection(TextSelection.create(doc, previous.from, previous.to)));
    } catch {
      // The old position is no longer inside text: keep the start.
    }
  }
  editor.view.updateState(state);
  if (altered) return 'altered';
  const repair = repairIds(editor.state, editor.storage.uniqueIds.isIdTaken);
  if (!repair) return 'shown';
  editor.view.dispatch(repair.setMeta('preventUpdate', true));
  return 'idsAdded';
}

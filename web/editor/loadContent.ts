import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { EditorState, TextSelection } from '@tiptap/pm/state';
import type { DocNode } from '../document/project';
import { repairIds } from './blockIds';

/**
 * How a document was shown: as it is, with ids just given to blocks that lacked them (the caller
 * stores them), or not at all because the schema cannot hold it.
 */
export type ShowResult = 'shown' | 'idsAdded' | 'unreadable';

/**
 * Shows a document as a fresh editor state: the undo history of the previous chapter or language
 * must not reach into this one. Blocks without ids get them at once (out of the history).
 */
export function showDocument(editor: Editor, content: DocNode, keepSelection: boolean): ShowResult {
  const previous = editor.state.selection;
  let doc: PmNode;
  try {
    doc = editor.schema.nodeFromJSON(content);
  } catch {
    // A node or mark this schema does not know (a newer version's file, a damaged one). The
    // library would quietly show an empty page instead, and that page would then be committed
    // over the chapter: show an empty page, and the caller must keep it out of the store.
    editor.view.updateState(EditorState.create({ schema: editor.schema, plugins: editor.state.plugins }));
    return 'unreadable';
  }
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
  if (!repair) return 'shown';
  editor.view.dispatch(repair.setMeta('preventUpdate', true));
  return 'idsAdded';
}

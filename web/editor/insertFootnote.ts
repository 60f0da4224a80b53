import { commitEditor, getActiveEditor } from './activeEditor';
import { focusNoteField } from './views/notesArea';

/** Inserts an empty footnote at the cursor, commits, and moves into the note's text field under the page. */
export function insertFootnoteAtCursor(): void {
  const editor = getActiveEditor();
  if (!editor || !editor.isEditable) return;
  editor.chain().focus().insertFootnote('').run();
  const { $from } = editor.state.selection;
  const id = $from.nodeBefore?.type.name === 'footnote' ? ($from.nodeBefore.attrs.id as string | null) : null;
  commitEditor();
  if (id) setTimeout(() => focusNoteField(id), 60);
}

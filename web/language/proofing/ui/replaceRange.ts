// Replacements offered by the proofreading, repetition and assistant popovers. Each acts on a range
// computed earlier; the document may have moved since (an edit, an undo, a translation refreshed in
// the background), so the text there must still be what the offer was made for.
import type { Editor } from '@tiptap/core';

/** Whether the text between two positions is still `expected`. */
export function rangeHolds(editor: Editor, from: number, to: number, expected: string): boolean {
  const { doc } = editor.state;
  if (from < 0 || to > doc.content.size || from >= to) return false;
  return doc.textBetween(from, to, '\n', '\uFFFC') === expected;
}

/**
 * Puts `text` (plain text, never markup) in place of the range when it still holds `expected` and
 * the editor may be edited; answers whether it did.
 */
export function replaceIfUnchanged(editor: Editor, from: number, to: number, expected: string, text: string): boolean {
  if (editor.isDestroyed || !editor.isEditable || !rangeHolds(editor, from, to, expected)) return false;
  const { tr } = editor.state;
  editor.view.dispatch(text ? tr.insertText(text, from, to) : tr.delete(from, to));
  editor.commands.focus();
  return true;
}

/** The alternative written like the replaced text: a capital first letter stays a capital. */
export function matchCapital(original: string, alternative: string): string {
  const first = original.charAt(0);
  if (first === first.toLowerCase() || first !== first.toUpperCase()) return alternative;
  return alternative.charAt(0).toUpperCase() + alternative.slice(1);
}

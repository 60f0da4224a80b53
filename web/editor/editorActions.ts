// Editor commands shared by the toolbar and the context menu.
import type { Editor } from '@tiptap/core';
import { translate } from '../i18n';

/** The document text between the selection ends, blocks separated by spaces, trimmed. */
export function selectedText(editor: Editor): string {
  const { from, to } = editor.state.selection;
  return editor.state.doc.textBetween(from, to, ' ', ' ').trim();
}

/** Asks for a bookmark name and inserts an anchor; an empty answer inserts nothing. */
export function askBookmark(editor: Editor, proposal = ''): void {
  const answer = window.prompt(translate('Nome del segnalibro (es. «Definizione di mobilità dolce»):'), proposal);
  const label = answer?.trim();
  if (label) editor.chain().focus().insertAnchor(label).run();
}

/** Removes every mark and turns the selected blocks into paragraphs. */
export function clearFormatting(editor: Editor): void {
  editor.chain().focus().unsetAllMarks().clearNodes().run();
}

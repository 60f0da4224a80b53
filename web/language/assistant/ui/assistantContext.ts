// What the assistant works on: the paragraph, word and sentence at the active editor's selection,
// and the replacements it makes there.
import type { Editor } from '@tiptap/core';
import { getActiveEditor } from '../../../editor/activeEditor';
import { indexAtPosition, textRange, type TextMap } from '../../proofing/textSpan';
import { paragraphTextMap, documentTextMaps } from '../../proofing/ui/textMap';
import { replaceIfUnchanged } from '../../proofing/ui/replaceRange';
import { sentenceAt, wordAt } from '../sentences';

const SELECTED_WORD_LIMIT = 60;

export interface AssistantContext {
  map: TextMap;
  word: { start: number; end: number; word: string } | null;
  sentence: { start: number; end: number; sentence: string };
}

export function assistantContext(editor: Editor | null, lang: string): AssistantContext | null {
  if (!editor || editor.isDestroyed) return null;
  const { selection, doc } = editor.state;
  const $from = doc.resolve(selection.from);
  if (!$from.parent.isTextblock || $from.depth === 0) return null;
  const map = paragraphTextMap($from.parent, $from.before());
  const index = indexAtPosition(map, selection.from);
  let word = wordAt(map.text, index === map.text.length ? index - 1 : index, lang);
  const selected = doc.textBetween(selection.from, selection.to, ' ', ' ');
  if (!selection.empty && selected.trim().length > 0 && selected.trim().length < SELECTED_WORD_LIMIT) {
    const start = index + (selected.length - selected.trimStart().length);
    word = { start, end: start + selected.trim().length, word: selected.trim() };
  }
  return { map, word, sentence: sentenceAt(map.text, index) };
}

/**
 * Replaces a span of a paragraph's text in the active editor, when the span has a place in the
 * document (no note or citation inside) and still holds the text it held when the map was made.
 */
export function replaceInParagraph(map: TextMap, start: number, end: number, text: string): boolean {
  const range = textRange(map, start, end - start);
  const editor = getActiveEditor();
  if (!range || !editor) return false;
  return replaceIfUnchanged(editor, range.from, range.to, map.text.slice(start, end), text);
}

/**
 * Puts a suggestion in place of the sentence it was made for: at the recorded range while the
 * sentence is still there, else at its first occurrence in the text blocks.
 */
export function applySuggestion(editor: Editor, card: { sentence: string; suggestion: string; from: number; to: number }): boolean {
  if (card.from >= 0 && replaceIfUnchanged(editor, card.from, card.to, card.sentence, card.suggestion)) return true;
  for (const map of documentTextMaps(editor.state.doc)) {
    const at = map.text.indexOf(card.sentence);
    if (at === -1) continue;
    const range = textRange(map, at, card.sentence.length);
    return !!range && replaceIfUnchanged(editor, range.from, range.to, card.sentence, card.suggestion);
  }
  return false;
}

// Dictated text into the chapter: at the cursor of the open chapter, or, when the student has
// opened another chapter since the words were spoken, as new paragraphs at the end of their own.
import type { Editor } from '@tiptap/core';
import type { DocNode } from '../../../document/project';
import { useAppStore } from '../../../document/store';
import { ensureBlockIds } from '../../../document/translations';
import { getActiveEditor } from '../../../editor/activeEditor';
import { joinDictated } from '../dictatedText';

function textBeforeCursor(editor: Editor): string {
  const { $from } = editor.state.selection;
  return $from.parent.textBetween(0, $from.parentOffset, undefined, ' ');
}

function insertAtCursor(editor: Editor, parts: string[], language: string): void {
  parts.forEach((part, i) => {
    if (i > 0) editor.commands.splitBlock();
    const trimmed = part.trim();
    if (!trimmed) return;
    const joined = joinDictated(textBeforeCursor(editor), trimmed, language);
    // Inserted as plain text: what a recogniser answers is never read as markup.
    editor.view.dispatch(editor.state.tr.insertText(joined).scrollIntoView());
  });
}

function appendToChapter(chapterId: string, parts: string[], language: string): void {
  const { project, updateChapter } = useAppStore.getState();
  const chapter = project?.chapters.find((c) => c.id === chapterId);
  if (!chapter) return;
  const paragraphs: DocNode[] = parts
    .map((part) => part.trim())
    .filter(Boolean)
    .map((part) => ({ type: 'paragraph', content: [{ type: 'text', text: joinDictated('', part, language) }] }));
  if (paragraphs.length === 0) return;
  const content = { ...chapter.content, content: [...(chapter.content.content ?? []), ...paragraphs] };
  updateChapter(chapterId, { content: ensureBlockIds(content).content });
}

/**
 * Inserts dictated text, split at its line breaks into paragraphs. `chapterId` is the chapter
 * open when the words were spoken; without it the text goes to the open chapter.
 */
export function insertDictated(text: string, language: string, chapterId?: string): void {
  if (!text.trim()) return;
  const parts = text.split('\n');
  const openChapter = useAppStore.getState().currentChapterId;
  if (chapterId && chapterId !== openChapter) {
    appendToChapter(chapterId, parts, language);
    return;
  }
  const editor = getActiveEditor();
  if (editor) insertAtCursor(editor, parts, language);
}

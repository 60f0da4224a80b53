// The mounted chapter editor, reachable by panels and dialogs of every subsystem.
import type { Editor } from '@tiptap/core';
import { useAppStore } from '../document/store';

let activeEditor: Editor | null = null;
let flush: (() => void) | null = null;

export function setActiveEditor(editor: Editor | null): void {
  activeEditor = editor;
}

/** The chapter editor on screen, or null. */
export function getActiveEditor(): Editor | null {
  return activeEditor && !activeEditor.isDestroyed ? activeEditor : null;
}

export function setEditorFlush(callback: (() => void) | null): void {
  flush = callback;
}

/** Passes the editor's pending edit to the store at once; call before reading the project for output. */
export function commitEditor(): void {
  if (useAppStore.getState().project?.frozen) return;
  flush?.();
}

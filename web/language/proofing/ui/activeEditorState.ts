// The assistant's view of the active chapter editor: whether it may be edited now, and a value
// derived from it that follows every transaction.
import { useEffect, useState, useSyncExternalStore } from 'react';
import type { Editor } from '@tiptap/core';
import { useAppStore } from '../../../document/store';
import { getActiveEditor } from '../../../editor/activeEditor';

/** Calls back after every transaction of the active editor and after every change of the store (which may freeze the thesis). */
function subscribe(onChange: () => void): () => void {
  let editor: Editor | null = null;
  const follow = () => {
    const current = getActiveEditor();
    if (current === editor) return;
    editor?.off('transaction', onChange);
    editor = current;
    editor?.on('transaction', onChange);
  };
  follow();
  // The editor applies a frozen or locked state in its own effect, after the store has changed.
  const stopStore = useAppStore.subscribe(() =>
    setTimeout(() => {
      follow();
      onChange();
    }, 0),
  );
  return () => {
    stopStore();
    editor?.off('transaction', onChange);
  };
}

/** Whether a replacement may be sent into the active editor: one that is not read-only. */
export function useActiveEditorEditable(): boolean {
  return useSyncExternalStore(subscribe, () => {
    const editor = getActiveEditor();
    return !!editor && !editor.isDestroyed && editor.isEditable;
  });
}

/** A value computed from the active editor, recomputed on every selection change and edit, and when `key` changes. */
export function useFromActiveEditor<T>(compute: (editor: Editor | null) => T, key: string): T {
  const [value, setValue] = useState(() => compute(getActiveEditor()));
  useEffect(() => {
    const update = () => setValue(compute(getActiveEditor()));
    update();
    return subscribe(update);
    // `compute` is a new function on every render; what it reads besides the editor is in `key`.
  }, [key]);
  return value;
}

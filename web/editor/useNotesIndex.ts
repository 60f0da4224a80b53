// Reads the notes index of the thesis on screen, re-rendering only when the selected part changes.
import { useAppStore } from '../document/store';
import type { NotesIndex } from '../export/notes';
import { notesIndexOf } from '../export/notesIndex';

export function useNotesIndex<T>(select: (index: NotesIndex) => T): T {
  return useAppStore((state) => select(notesIndexOf(state.project, state.viewLang)));
}

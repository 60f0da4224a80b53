// What the read-aloud status shows; a session's state, never saved.
import { create } from 'zustand';

export type ReadAloudScope = 'selection' | 'chapter' | 'thesis';

export interface ReadAloudState {
  active: boolean;
  paused: boolean;
  scope: ReadAloudScope | null;
  /** The item being read, 0-based, and how many there are (the chapter's intro counts as one). */
  index: number;
  total: number;
  chapterTitle: string;
  error: string | null;
}

export const READ_ALOUD_IDLE: Omit<ReadAloudState, 'error'> = {
  active: false, paused: false, scope: null, index: 0, total: 0, chapterTitle: '',
};

export const useReadAloud = create<ReadAloudState>(() => ({ ...READ_ALOUD_IDLE, error: null }));

// What the voice status shows about dictation; a session's state, never saved. The level changes
// every 32 ms, which is why it lives here and not in the thesis store.
import { create } from 'zustand';
import type { RecognitionEngine } from '../../capture/recognition';

export interface DictationState {
  active: boolean;
  engine: RecognitionEngine | null;
  /** Text the system recogniser is still working on. */
  interim: string;
  /** Segments waiting for their recognition. */
  busy: number;
  /** Microphone level, 0..1. */
  level: number;
  error: string | null;
}

export const useDictation = create<DictationState>(() => ({ active: false, engine: null, interim: '', busy: 0, level: 0, error: null }));

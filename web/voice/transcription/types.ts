// What every transcription engine reports while it works and answers at the end.
import type { TranscriptSegment } from '../../document/project';

export type { TranscriptSegment };

export interface TranscriptionProgress {
  phase: string;
  pct: number;
  detail?: string;
}

export interface TranscriptionResult {
  segments: TranscriptSegment[];
  /** Seconds. */
  duration: number;
  /** The engine's display name. */
  engine: string;
  language: string;
}

export type ProgressReport = (progress: TranscriptionProgress) => void;

/** Set by whoever may cancel; engines look at it between steps. */
export interface CancelSignal {
  cancelled: boolean;
}

/** The error with which every cancelled long task ends. */
export const CANCELLED = 'cancelled';

export function failIfCancelled(signal: CancelSignal): void {
  if (signal.cancelled) throw new Error(CANCELLED);
}

/** "pt-BR" → "pt". */
export function primaryLanguage(code: string): string {
  return code.split(/[-_]/)[0].toLowerCase();
}

// Frame lists built from stretches of speech and silence, for the delivery tests.
import { FRAME_SECONDS, type AudioFrame } from '../capture/frames';

export interface Stretch {
  seconds: number;
  speech?: boolean;
  db?: number;
  /** Hz for every frame, or one per frame index within the stretch. */
  f0?: number | null | ((i: number, n: number) => number | null);
}

export function framesOf(...stretches: Stretch[]): AudioFrame[] {
  const frames: AudioFrame[] = [];
  for (const { seconds, speech = true, db = speech ? -22 : -80, f0 = null } of stretches) {
    const n = Math.round(seconds / FRAME_SECONDS);
    for (let i = 0; i < n; i++) {
      const pitch = typeof f0 === 'function' ? f0(i, n) : f0;
      frames.push({ t: frames.length * FRAME_SECONDS, db, f0: speech ? pitch : null, speech });
    }
  }
  return frames;
}

export const silence = (seconds: number): Stretch => ({ seconds, speech: false });

/** A sentence at 200 Hz whose last 0.35 s rise by three semitones, or stay. */
export const sentence = (seconds: number, rising = false): Stretch => ({
  seconds,
  f0: (i, n) => (rising && i >= n - 11 ? 238 : 200),
});

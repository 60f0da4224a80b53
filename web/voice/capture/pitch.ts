// Pitch of a voiced window by normalised autocorrelation, between 75 and 400 Hz.
import { SAMPLE_RATE } from '../transcription/pcm';

const MIN_LAG = Math.floor(SAMPLE_RATE / 400);
const MAX_LAG = Math.ceil(SAMPLE_RATE / 75);
const MIN_SPAN = 256;
const MIN_ENERGY = 1e-6;
const MIN_PEAK = 0.55;
const NEAR_PEAK = 0.9;

// c[lag] for lags MIN_LAG..MAX_LAG + 1: the extra lag lets the last candidate be compared
// with a right neighbour.
function correlations(window: Float32Array, span: number, energy: number): Float64Array {
  const c = new Float64Array(MAX_LAG + 2);
  for (let lag = MIN_LAG; lag <= MAX_LAG + 1; lag++) {
    let cross = 0;
    let shifted = 0;
    for (let i = 0; i < span; i++) {
      const y = window[i + lag];
      cross += window[i] * y;
      shifted += y * y;
    }
    c[lag] = cross / Math.sqrt(energy * shifted + 1e-12);
  }
  return c;
}

// The first local maximum close to the highest peak: the period, not one of its multiples.
function periodLag(c: Float64Array): number | null {
  let peak = -Infinity;
  for (let lag = MIN_LAG; lag <= MAX_LAG; lag++) peak = Math.max(peak, c[lag]);
  if (peak < MIN_PEAK) return null;
  for (let lag = MIN_LAG + 1; lag <= MAX_LAG; lag++) {
    if (c[lag] >= NEAR_PEAK * peak && c[lag] >= c[lag - 1] && c[lag] >= c[lag + 1]) return lag;
  }
  return null;
}

/** Hz, or null for a window without a clear period (silence, noise, or too short). */
export function estimatePitch(window: Float32Array): number | null {
  const span = window.length - MAX_LAG;
  if (span < MIN_SPAN) return null;
  let energy = 0;
  for (let i = 0; i < span; i++) energy += window[i] * window[i];
  if (energy < MIN_ENERGY) return null;
  const c = correlations(window, span, energy);
  const lag = periodLag(c);
  if (lag === null) return null;
  // A parabola through the peak and its neighbours places it between two lags.
  const curvature = c[lag - 1] - 2 * c[lag] + c[lag + 1];
  const shift = (c[lag - 1] - c[lag + 1]) / (2 * (curvature === 0 ? 1 : curvature));
  return SAMPLE_RATE / (lag + (Number.isFinite(shift) ? shift : 0));
}

// The microphone's buffers turned into 32 ms frames at 16 kHz: loudness, a speech/silence
// decision that follows the room's noise, pitch on voiced frames, and speech segments cut at
// pauses. Pure: the capture feeds it the audio callback's buffers, tests and benches feed it
// synthetic ones.
import { SAMPLE_RATE } from '../transcription/pcm';
import { estimatePitch } from './pitch';

export const FRAME_SAMPLES = 512;
export const FRAME_SECONDS = FRAME_SAMPLES / SAMPLE_RATE;
const WINDOW_SAMPLES = 2 * FRAME_SAMPLES;

const FLOOR_START_DB = -60;
const FLOOR_RISE_DB = 0.02;
const SPEECH_ABOVE_FLOOR_DB = 12;
const SPEECH_MIN_DB = -52;
const LEAD_IN_LIMIT_SECONDS = 1.5;
const LEAD_IN_FRAMES = 8;
const MIN_VOICED_SECONDS = 0.3;

export interface AudioFrame {
  /** Seconds since the start of the capture. */
  t: number;
  db: number;
  /** Hz, or null. */
  f0: number | null;
  speech: boolean;
}

export interface FrameOptions {
  /** Seconds of silence that end a segment. */
  segmentPause?: number;
  /** Longest segment, in seconds. */
  maxSegment?: number;
  /** Keep every frame's samples for `finish`. */
  keepAll?: boolean;
  onFrame?: (frame: AudioFrame) => void;
  /** Receives the samples of each speech segment; without it nothing is segmented. */
  onSegment?: (pcm: Float32Array) => void;
}

/** The level the meters show: 0 at −60 dB, 1 at −10 dB. */
export function meterLevel(db: number): number {
  return Math.min(1, Math.max(0, (db + 60) / 50));
}

export function frameDb(samples: Float32Array): number {
  let sum = 0;
  for (let i = 0; i < samples.length; i++) sum += samples[i] * samples[i];
  return 10 * Math.log10(sum / samples.length + 1e-10);
}

export function joinSamples(parts: readonly Float32Array[]): Float32Array {
  const joined = new Float32Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
}

/**
 * Linear resampling to 16 kHz that carries its read position from one buffer to the next;
 * `push` answers the new samples.
 */
export function createResampler(inputRate: number): (buffer: Float32Array) => Float32Array {
  const step = inputRate / SAMPLE_RATE;
  let position = 0;
  return (buffer) => {
    // One more than the count of steps, which the running sum of steps may exceed by one.
    const out = new Float32Array(Math.max(0, Math.ceil((buffer.length - 1 - position) / step)) + 1);
    let n = 0;
    for (; position < buffer.length - 1; position += step) {
      const index = Math.floor(position);
      const frac = position - index;
      out[n++] = buffer[index] * (1 - frac) + buffer[index + 1] * frac;
    }
    position -= buffer.length - 1;
    return n === out.length ? out : out.subarray(0, n);
  };
}

// Speech segments: frames gather until a pause after speech, or the longest length; silence
// before any speech is trimmed to a short lead-in so that a quiet room never grows one.
function createSegmenter(options: FrameOptions, onSegment: (pcm: Float32Array) => void) {
  // Durations are counted in frames; the margin keeps a whole number of them (0.64 s, 20
  // frames) from being missed by a rounding of the division.
  const inFrames = (seconds: number) => seconds / FRAME_SECONDS - 1e-9;
  const pauseFrames = inFrames(options.segmentPause ?? 0.9);
  const maxFrames = inFrames(options.maxSegment ?? 25);
  const leadInLimit = LEAD_IN_LIMIT_SECONDS / FRAME_SECONDS;
  let parts: Float32Array[] = [];
  let voiced = 0;
  let silent = 0;
  const flush = () => {
    if (voiced * FRAME_SECONDS > MIN_VOICED_SECONDS) onSegment(joinSamples(parts));
    parts = [];
    voiced = 0;
    silent = 0;
  };
  const add = (samples: Float32Array, speech: boolean) => {
    parts.push(samples);
    if (speech) {
      voiced++;
      silent = 0;
    } else {
      silent++;
    }
    if (voiced === 0 && parts.length > leadInLimit) parts = parts.slice(-LEAD_IN_FRAMES);
    else if ((voiced > 0 && silent >= pauseFrames) || parts.length >= maxFrames) flush();
  };
  return { add, flush };
}

export interface FramePipeline {
  frames: AudioFrame[];
  /** One buffer of the audio callback, at the capture's own rate. */
  push(buffer: Float32Array): void;
  /** Ends the current segment now. */
  flush(): void;
  /** Ends the current segment and answers every kept sample (none without `keepAll`). */
  finish(): Float32Array;
}

export function createFramePipeline(inputRate: number, options: FrameOptions = {}): FramePipeline {
  const resample = createResampler(inputRate);
  const segmenter = options.onSegment ? createSegmenter(options, options.onSegment) : null;
  const frames: AudioFrame[] = [];
  const kept: Float32Array[] = [];
  const window = new Float32Array(WINDOW_SAMPLES);
  let pending = new Float32Array(FRAME_SAMPLES);
  let filled = 0;
  let noiseFloor = FLOOR_START_DB;

  const analyse = (samples: Float32Array) => {
    if (options.keepAll) kept.push(samples);
    window.copyWithin(0, FRAME_SAMPLES);
    window.set(samples, FRAME_SAMPLES);
    const db = frameDb(samples);
    noiseFloor = db < noiseFloor ? db : noiseFloor + FLOOR_RISE_DB;
    const speech = db > Math.max(noiseFloor + SPEECH_ABOVE_FLOOR_DB, SPEECH_MIN_DB);
    const windowFull = frames.length >= 1;
    const frame: AudioFrame = { t: frames.length * FRAME_SECONDS, db, f0: speech && windowFull ? estimatePitch(window) : null, speech };
    frames.push(frame);
    options.onFrame?.(frame);
    segmenter?.add(samples, speech);
  };

  return {
    frames,
    push(buffer) {
      const samples = resample(buffer);
      for (let at = 0; at < samples.length;) {
        const taken = Math.min(FRAME_SAMPLES - filled, samples.length - at);
        pending.set(samples.subarray(at, at + taken), filled);
        filled += taken;
        at += taken;
        if (filled === FRAME_SAMPLES) {
          analyse(pending);
          pending = new Float32Array(FRAME_SAMPLES);
          filled = 0;
        }
      }
    },
    flush: () => segmenter?.flush(),
    finish() {
      segmenter?.flush();
      return joinSamples(kept);
    },
  };
}

// Recordings as 16 kHz mono samples: decoding, cutting into pieces at quiet moments, and the
// WAV form in which pieces travel to the speech services.

export const SAMPLE_RATE = 16000;

export interface PcmPiece {
  /** Seconds from the beginning of the recording. */
  start: number;
  data: Float32Array;
}

export function durationOf(pcm: Float32Array): number {
  return pcm.length / SAMPLE_RATE;
}

/** The recording's samples, or null when the page cannot decode it. */
export async function decodePcm(bytes: Uint8Array): Promise<Float32Array | null> {
  const Context = globalThis.AudioContext ?? (globalThis as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Context || typeof OfflineAudioContext === 'undefined') return null;
  let context: AudioContext | null = null;
  try {
    context = new Context();
    const decoded = await context.decodeAudioData(new Uint8Array(bytes).buffer);
    const frames = Math.max(1, Math.ceil(decoded.duration * SAMPLE_RATE));
    const offline = new OfflineAudioContext(1, frames, SAMPLE_RATE);
    const player = offline.createBufferSource();
    player.buffer = decoded;
    player.connect(offline.destination);
    player.start();
    return (await offline.startRendering()).getChannelData(0);
  } catch {
    return null;
  } finally {
    await context?.close().catch(() => undefined);
  }
}

const QUIET_WINDOW = SAMPLE_RATE / 4;
const SEARCH_REACH = 20 * SAMPLE_RATE;

// Energy of a quarter second, from every fourth sample: enough to tell speech from a pause.
function windowEnergy(pcm: Float32Array, from: number): number {
  let sum = 0;
  for (let i = from; i < from + QUIET_WINDOW; i += 4) sum += pcm[i] * pcm[i];
  return sum;
}

// The middle of the quietest quarter second within 20 s of the nominal cut, never within a
// second of the piece's own start; the nominal cut when no window qualifies.
function quietCut(pcm: Float32Array, pieceStart: number, nominal: number): number {
  let best = nominal;
  let lowest = Infinity;
  const limit = Math.min(pcm.length - QUIET_WINDOW, nominal + SEARCH_REACH);
  for (let s = nominal - SEARCH_REACH; s < limit; s += QUIET_WINDOW) {
    if (s <= pieceStart + SAMPLE_RATE) continue;
    const energy = windowEnergy(pcm, s);
    if (energy < lowest) {
      lowest = energy;
      best = s + QUIET_WINDOW / 2;
    }
  }
  return best;
}

/** Pieces of about `maxSeconds`, cut at quiet moments; a recording up to 10 % longer stays whole. */
export function chunkPcm(pcm: Float32Array, maxSeconds: number): PcmPiece[] {
  const n = Math.floor(maxSeconds * SAMPLE_RATE);
  if (pcm.length <= 1.1 * n) return [{ start: 0, data: pcm }];
  const pieces: PcmPiece[] = [];
  for (let o = 0; o < pcm.length;) {
    const nominal = Math.min(pcm.length, o + n);
    const cut = nominal < pcm.length ? quietCut(pcm, o, nominal) : nominal;
    pieces.push({ start: o / SAMPLE_RATE, data: pcm.subarray(o, cut) });
    o = cut;
  }
  return pieces;
}

const WAV_HEADER_BYTES = 44;

/** A 16-bit mono WAV file of the samples, clamped to −1..1. */
export function encodeWav(pcm: Float32Array): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(WAV_HEADER_BYTES + 2 * pcm.length);
  const view = new DataView(bytes.buffer);
  const text = (at: number, value: string) => {
    for (let i = 0; i < value.length; i++) bytes[at + i] = value.charCodeAt(i);
  };
  text(0, 'RIFF');
  view.setUint32(4, 36 + 2 * pcm.length, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, SAMPLE_RATE, true);
  view.setUint32(28, 2 * SAMPLE_RATE, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, 2 * pcm.length, true);
  for (let i = 0; i < pcm.length; i++) {
    const sample = Math.max(-1, Math.min(1, pcm[i]));
    view.setInt16(WAV_HEADER_BYTES + 2 * i, Math.trunc(sample * 32767), true);
  }
  return bytes;
}

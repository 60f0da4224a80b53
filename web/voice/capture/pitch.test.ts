import { describe, expect, it } from 'vitest';
import { SAMPLE_RATE } from '../transcription/pcm';
import { estimatePitch } from './pitch';

const sine = (hz: number, length = 1024, amplitude = 0.3) => Float32Array.from({ length }, (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / SAMPLE_RATE));

// A voiced sound: a fundamental with weaker harmonics, as a voice has.
const voiced = (hz: number) => Float32Array.from({ length: 1024 }, (_, i) => {
  const phase = (2 * Math.PI * hz * i) / SAMPLE_RATE;
  return 0.3 * Math.sin(phase) + 0.15 * Math.sin(2 * phase) + 0.08 * Math.sin(3 * phase);
});

function noise(length: number): Float32Array {
  let seed = 12345;
  return Float32Array.from({ length }, () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 2 ** 31 - 1;
  });
}

describe('estimatePitch', () => {
  it.each([
    ['a 200 Hz sine', sine(200), 200],
    ['a 120 Hz sine', sine(120), 120],
    ['a 90 Hz voice with harmonics', voiced(90), 90],
    ['a 310 Hz voice with harmonics', voiced(310), 310],
  ])('%s gives its fundamental', (_, window, hz) => {
    expect(estimatePitch(window)).toBeCloseTo(hz, -0.5);
  });

  it.each([
    ['silence', new Float32Array(1024)],
    ['a whisper below the energy limit', sine(200, 1024, 1e-5)],
    ['white noise', noise(1024)],
    ['a window too short for the longest period', sine(200, 400)],
  ])('%s gives none', (_, window) => {
    expect(estimatePitch(window)).toBeNull();
  });
});

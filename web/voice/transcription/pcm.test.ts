import { describe, expect, it } from 'vitest';
import { MIME } from './audioFiles';
import { chunkPcm, durationOf, encodeWav, SAMPLE_RATE } from './pcm';

/** A steady loud recording with quieter stretches: [second, level] per quarter second. */
function recording(seconds: number, quiet: [number, number][] = []): Float32Array {
  const pcm = new Float32Array(seconds * SAMPLE_RATE).fill(0.5);
  for (const [at, level] of quiet) pcm.fill(level, at * SAMPLE_RATE, at * SAMPLE_RATE + SAMPLE_RATE / 4);
  return pcm;
}

const starts = (pcm: Float32Array, max: number) => chunkPcm(pcm, max).map((piece) => piece.start);

describe('cutting recordings into pieces', () => {
  it.each([
    ['31 s at 30 s stays whole', recording(31), 30, [0]],
    ['34 s at 30 s is cut in its pause', recording(34, [[25, 0]]), 30, [0, 25.125]],
    ['10:30 at 600 s stays whole', recording(630), 600, [0]],
    ['12:00 at 600 s is cut near 10 min', recording(720, [[590, 0]]), 600, [0, 590.125]],
    ['the quietest quarter second wins', recording(34, [[15, 0.1], [20, 0.01], [25, 0.1]]), 30, [0, 20.125]],
    ['of two equal pauses the first wins', recording(34, [[15, 0], [25, 0]]), 30, [0, 15.125]],
    ['in silence the earliest window, 20 s before the cut, wins', new Float32Array(34 * SAMPLE_RATE), 30, [0, 10.125]],
  ])('%s', (_name, pcm, max, expected) => {
    expect(starts(pcm, max)).toEqual(expected);
  });

  it('ignores a pause within a second of the piece start', () => {
    expect(starts(recording(30, [[0.5, 0], [5, 0.2]]), 10).slice(0, 2)).toEqual([0, 5.125]);
  });

  it('covers every sample exactly once', () => {
    const pcm = recording(720, [[590, 0]]);
    const pieces = chunkPcm(pcm, 600);
    expect(pieces.reduce((sum, piece) => sum + piece.data.length, 0)).toBe(pcm.length);
    expect(durationOf(pieces[1].data)).toBeCloseTo(720 - 590.125);
  });
});

describe('WAV encoding', () => {
  it('writes the 44-byte header of 16 kHz mono 16-bit PCM', () => {
    const bytes = encodeWav(new Float32Array(3));
    const view = new DataView(bytes.buffer);
    const text = (at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));
    expect([text(0), view.getUint32(4, true), text(8), text(12), view.getUint32(16, true)]).toEqual(['RIFF', 42, 'WAVE', 'fmt ', 16]);
    expect([view.getUint16(20, true), view.getUint16(22, true), view.getUint32(24, true), view.getUint32(28, true)]).toEqual([1, 1, 16000, 32000]);
    expect([view.getUint16(32, true), view.getUint16(34, true), text(36), view.getUint32(40, true), bytes.length]).toEqual([2, 16, 'data', 6, 50]);
  });

  it.each([[-1, -32767], [-2, -32767], [1, 32767], [3, 32767], [0.5, 16383], [-0.5, -16383], [0, 0]])(
    'sample %d is stored as %d', (sample, stored) => {
      expect(new DataView(encodeWav(Float32Array.of(sample)).buffer).getInt16(44, true)).toBe(stored);
    });
});

describe('media types of recordings', () => {
  it.each([
    ['intervista.MP3', 'audio/mpeg'], ['a.m4a', 'audio/mp4'], ['libro.m4b', 'audio/mp4'], ['v.mp4', 'video/mp4'],
    ['v.mov', 'video/quicktime'], ['a.wav', 'audio/wav'], ['a.opus', 'audio/ogg'], ['a.oga', 'audio/ogg'],
    ['a.aif', 'audio/aiff'], ['a.caf', 'audio/x-caf'], ['a.3gp', 'audio/3gpp'], ['a.mka', 'audio/x-matroska'],
    ['a.wma', 'audio/x-ms-wma'], ['a.txt', 'application/octet-stream'], ['senza', 'application/octet-stream'],
    ['a.constructor', 'application/octet-stream'], ['dir.mp3/file', 'application/octet-stream'],
  ])('%s is %s', (name, type) => expect(MIME(name)).toBe(type));
});

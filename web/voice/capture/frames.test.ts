import { describe, expect, it } from 'vitest';
import { SAMPLE_RATE } from '../transcription/pcm';
import { createFramePipeline, createResampler, FRAME_SECONDS, joinSamples, meterLevel, type FrameOptions } from './frames';

const CONTEXT_RATE = 44100;
const BUFFER = 4096;

const amplitudeFor = (db: number) => Math.sqrt(2 * 10 ** (db / 10));

/** Seconds of a tone at `db` (a sine's mean square), or of silence when db is null, at the context's rate. */
function tone(seconds: number, db: number | null, hz = 160): Float32Array {
  const amplitude = db === null ? 0 : amplitudeFor(db);
  return Float32Array.from({ length: Math.round(seconds * CONTEXT_RATE) }, (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / CONTEXT_RATE));
}

const join = (...parts: Float32Array[]) => joinSamples(parts);

/** Feeds the audio in 4,096-sample buffers, as the script processor does. */
function run(audio: Float32Array, options: FrameOptions = {}) {
  const segments: Float32Array[] = [];
  const pipeline = createFramePipeline(CONTEXT_RATE, { ...options, onSegment: options.onSegment ?? ((pcm) => segments.push(pcm)) });
  for (let at = 0; at < audio.length; at += BUFFER) pipeline.push(audio.subarray(at, at + BUFFER));
  return { pipeline, segments };
}

// Upward zero crossings per second of a resampled signal.
function frequencyOf(samples: Float32Array): number {
  let crossings = 0;
  for (let i = 1; i < samples.length; i++) if (samples[i - 1] < 0 && samples[i] >= 0) crossings++;
  return (crossings * SAMPLE_RATE) / samples.length;
}

describe('resampling to 16 kHz', () => {
  it.each([4096, 1000])('keeps a 440 Hz sine at its pitch and makes 16,000 samples a second, in buffers of %d', (size) => {
    const input = tone(2, -20, 440);
    const resample = createResampler(CONTEXT_RATE);
    const parts: Float32Array[] = [];
    for (let at = 0; at < input.length; at += size) parts.push(resample(input.subarray(at, at + size)));
    const out = join(...parts);
    // Each buffer boundary costs one input sample's interval: a fraction of a per cent at most.
    expect(out.length / (2 * SAMPLE_RATE)).toBeCloseTo(1, 2);
    expect(frequencyOf(out) / 440).toBeCloseTo(1, 2);
  });
});

describe('frames', () => {
  it('are 32 ms apart, measured in dB, with pitch only on speech', () => {
    const { pipeline } = run(join(tone(1, null), tone(1, -25, 200)));
    const { frames } = pipeline;
    expect(frames[1].t).toBeCloseTo(FRAME_SECONDS);
    expect(frames[5]).toMatchObject({ speech: false, f0: null });
    expect(frames[5].db).toBeLessThan(-95);
    const voiced = frames.filter((f) => f.speech);
    expect(voiced.length).toBeGreaterThan(25);
    expect(voiced.at(-1)!.db).toBeCloseTo(-25, 0);
    expect(voiced.at(-1)!.f0).toBeCloseTo(200, -0.5);
  });

  it('stop counting a steady −40 dB hum as speech once the noise floor has risen to −52 dB (400 frames)', () => {
    // 125 Hz: four whole periods in every frame, so each frame measures the same −40 dB.
    const { pipeline } = run(tone(14, -40, 125));
    const speech = pipeline.frames.map((f) => f.speech);
    expect(speech.slice(0, 395).every(Boolean)).toBe(true);
    expect(speech.slice(405).some(Boolean)).toBe(false);
  });

  it.each([
    ['a noisy room hides a voice just above its noise', [tone(20, -45, 125), tone(0.5, -40)], false],
    ['the floor follows the room down at once when it quietens', [tone(20, -45, 125), tone(0.5, -80), tone(0.5, -40)], true],
    ['a whisper below −52 dB is never speech', [tone(1, -90), tone(0.5, -55)], false],
  ])('%s', (_, parts, speech) => {
    expect(run(join(...parts)).pipeline.frames.at(-1)!.speech).toBe(speech);
  });

  it.each([[-60, 0], [-35, 0.5], [-10, 1], [0, 1], [-90, 0]])('%d dB shows as level %d', (db, level) => {
    expect(meterLevel(db)).toBeCloseTo(level);
  });
});

describe('speech segments', () => {
  it.each([
    ['0.25 s of speech, then 1 s of silence', [tone(1, null), tone(0.25, -25), tone(1, null)], []],
    ['a sentence, a pause, another sentence', [tone(0.5, null), tone(1.2, -25), tone(1.2, null), tone(0.8, -25), tone(1.2, null)], [1.2, 0.8]],
    ['a long quiet room before a short word', [tone(30, null), tone(0.6, -25), tone(1, null)], [0.6]],
  ])('%s', (_, parts, spoken) => {
    const { segments } = run(join(...parts));
    expect(segments).toHaveLength(spoken.length);
    segments.forEach((segment, i) => {
      // Silence before speech is trimmed once over 1.5 s; the pause that ends a segment is 0.9 s.
      const seconds = segment.length / SAMPLE_RATE;
      expect(seconds).toBeGreaterThan(spoken[i] + 0.85);
      expect(seconds).toBeLessThan(spoken[i] + 1.5 + 0.95);
    });
  });

  it('cuts continuous speech every 25 s', () => {
    // Syllables with short breaks between them: the breaks keep the floor down, as in real speech.
    const syllables = join(...Array.from({ length: 100 }, () => join(tone(0.5, -20), tone(0.1, null))));
    const { segments } = run(syllables);
    expect(segments.map((s) => Math.round(s.length / SAMPLE_RATE))).toEqual([25, 25]);
  }, 30_000); // a minute of audio through the whole pipeline: seconds on a busy machine

  it('honours segmentPause and maxSegment, and flush ends the segment at once', () => {
    const audio = join(tone(0.2, null), tone(1, -25), tone(0.5, null));
    expect(run(audio, { segmentPause: 0.4 }).segments).toHaveLength(1);
    expect(run(audio).segments).toHaveLength(0);
    const { pipeline, segments } = run(audio);
    pipeline.flush();
    expect(segments).toHaveLength(1);
    expect(run(tone(3, -20), { maxSegment: 1 }).segments.map((s) => s.length)).toEqual([16384, 16384]);
  });

  it('keeps every sample for finish only with keepAll', () => {
    const audio = tone(1, -25);
    const kept = createFramePipeline(CONTEXT_RATE, { keepAll: true });
    const dropped = createFramePipeline(CONTEXT_RATE);
    for (let at = 0; at < audio.length; at += BUFFER) {
      kept.push(audio.subarray(at, at + BUFFER));
      dropped.push(audio.subarray(at, at + BUFFER));
    }
    expect(kept.finish().length).toBe(kept.frames.length * 512);
    expect(dropped.finish().length).toBe(0);
  });
});

import { describe, expect, it } from 'vitest';
import { FRAME_SECONDS, type AudioFrame } from '../capture/frames';
import { analyseDelivery, speechRuns, uncertaintyBand, type DeliveryMetrics } from './analysis';
import { framesOf, sentence, silence } from './testing/frameLists';

const words = (n: number) => Array.from({ length: n }, (_, i) => `parola${String.fromCharCode(97 + (i % 26))}`).join(' ');

function everyNumberFinite(value: unknown): boolean {
  if (typeof value === 'number') return Number.isFinite(value);
  if (value && typeof value === 'object') return Object.values(value).every(everyNumberFinite);
  return true;
}

describe('speechRuns', () => {
  it.each([
    ['0.4 s of silence splits a run', [sentence(1), silence(0.4), sentence(1)], 2],
    ['0.3 s does not', [sentence(1), silence(0.3), sentence(1)], 1],
    ['a blip of 0.1 s is dropped', [silence(1), { seconds: 0.1 }, silence(1)], 0],
    ['silence has none', [silence(3)], 0],
  ])('%s', (_, stretches, n) => {
    expect(speechRuns(framesOf(...stretches))).toHaveLength(n);
  });
});

describe('analyseDelivery', () => {
  it.each([
    ['a 2 s silence is a long pause', [sentence(2), silence(2), sentence(2)], { pauses: 1, longPauses: 1 }],
    ['0.4 s inside a sentence is no pause at all', [sentence(2), silence(0.4), sentence(2)], { pauses: 0, longPauses: 0, meanPause: 0 }],
    ['a 1 s pause is a pause, not a long one', [sentence(2), silence(1), sentence(2)], { pauses: 1, longPauses: 0 }],
  ])('%s', (_, stretches, expected) => {
    expect(analyseDelivery(framesOf(...stretches), '', 'it')).toMatchObject(expected);
  });

  it('measures the span from the first to the last speech, not the silence around it', () => {
    const m = analyseDelivery(framesOf(silence(3), sentence(2), silence(1), sentence(3), silence(4)), words(30), 'it');
    expect(m.duration).toBeCloseTo(13, 1);
    expect(m.speaking).toBeCloseTo(5, 1);
    expect(m.pauseShare).toBeCloseTo(1 / 6, 1);
    expect(m.rate).toBeCloseTo(30 / (6 / 60), -1);
    expect(m.meanPause).toBeCloseTo(1, 1);
  });

  it.each([
    ['silence', framesOf(silence(5))],
    ['a single blip', framesOf(silence(2), { seconds: 0.1 }, silence(2))],
    ['no frames', []],
  ])('gives finite figures for %s', (_, frames) => {
    const m = analyseDelivery(frames, '', 'it');
    expect(m).toMatchObject({ speaking: 0, pauses: 0, rate: 0, pitchHz: null, pitchVar: null, risingEnds: null });
    expect(everyNumberFinite(m)).toBe(true);
  });

  it('counts rising endings among the checked sentences, and weighs them only from four', () => {
    const three = analyseDelivery(framesOf(sentence(1.5, true), silence(1), sentence(1.5, true), silence(1), sentence(1.5)), '', 'it');
    expect(three.risingEnds).toBeCloseTo(0.67, 2);
    expect(three.parts.rising).toBe(0);
    const four = analyseDelivery(framesOf(sentence(1.5, true), silence(1), sentence(1.5, true), silence(1), sentence(1.5), silence(1), sentence(1.5, true)), '', 'it');
    expect(four.risingEnds).toBeCloseTo(0.75, 2);
    expect(four.parts.rising).toBe(1);
  });

  it('tells fading endings from a steady voice, and sentences too short to judge', () => {
    const fading = { seconds: 1.5, f0: 200, db: -20 };
    const faded = framesOf(...[0, 1, 2, 3].flatMap(() => [fading, { seconds: 0.35, f0: 200, db: -35 }, silence(1)]));
    expect(analyseDelivery(faded, '', 'it')).toMatchObject({ fadingEnds: 1, parts: { fading: 1 } });
    expect(analyseDelivery(framesOf(sentence(2), silence(1), sentence(2)), '', 'it').fadingEnds).toBe(0);
    expect(analyseDelivery(framesOf(sentence(0.6), silence(1), sentence(0.6)), '', 'it')).toMatchObject({ fadingEnds: 0, risingEnds: null });
  });

  it('measures intonation in semitones once more than 30 pitches are usable', () => {
    const steady = analyseDelivery(framesOf(sentence(3)), '', 'it');
    expect(steady.pitchHz).toBe(200);
    expect(steady.pitchVar).toBe(0);
    const lively = analyseDelivery(framesOf({ seconds: 3, f0: (i) => (i % 2 ? 170 : 240) }), '', 'it');
    expect(lively.pitchVar).toBeCloseTo(3, 0);
    expect(analyseDelivery(framesOf({ seconds: 0.8, f0: 200 }), '', 'it').pitchVar).toBeNull();
    // An octave error of the estimator lies outside ±9 semitones and is left out.
    expect(analyseDelivery(framesOf({ seconds: 3, f0: (i) => (i % 10 ? 200 : 600) }), '', 'it').pitchVar).toBe(0);
  });

  it.each([
    [19, 0],
    [21, 1],
  ])('weighs the rate of %d words in 5 s by %d', (n, part) => {
    const m = analyseDelivery(framesOf(sentence(5)), words(n), 'it');
    expect(m.rate).toBeGreaterThan(185);
    expect(m.parts.rate > 0 ? 1 : 0).toBe(part);
  });

  it('counts characters for Japanese, and no repetitions where words have no spaces', () => {
    const m = analyseDelivery(framesOf(sentence(6)), 'えーと、研究の結果は、たぶん正しい。正しい', 'ja');
    expect(m.rateUnit).toBe('chars');
    expect(m.words).toBeGreaterThan(10);
    expect(m.fillers).toEqual([{ term: 'えーと', n: 1 }]);
    expect(m.hedges).toEqual([{ term: 'たぶん', n: 1 }]);
    expect(m.repetitions).toBe(0);
  });

  it('counts fillers a minute, hedges every 100 words and words said twice in a row', () => {
    const transcript = 'Ehm, la tesi tesi è, ehm, forse forse, molto molto bene e a a posto.';
    const m = analyseDelivery(framesOf(sentence(30)), transcript, 'it');
    expect(m.fillers).toEqual([{ term: 'ehm', n: 2 }]);
    expect(m.fillersPerMin).toBeCloseTo(4, 1);
    expect(m.hedgesPer100).toBeCloseTo((2 / 15) * 100, 1);
    expect(m.repetitions).toBe(3);
    expect(m.parts).toMatchObject({ hedges: 1, pauses: 0, rate: 0 });
    expect(m.uncertainty).toBe(Math.round(100 * (0.27 + 0.2 * ((m.fillersPerMin - 1) / 8))));
  });

  // Every rank 0..n − 1 once, in a scrambled order: loudness rank + offset dB, pitch 100 + rank Hz.
  const ranked = (n: number, offset: number): AudioFrame[] =>
    Array.from({ length: n }, (_, i) => {
      const rank = (i * 7919) % n;
      return { t: i * FRAME_SECONDS, db: rank + offset, f0: 100 + rank, speech: true };
    });

  it.each([
    ['an odd count', 1001, -1000, { volumeDb: -500, volumeRange: 800, pitchHz: 600 }],
    ['an even count', 1000, -1000, { volumeDb: -500.5, volumeRange: 800, pitchHz: 599.5 }],
    ['a loudness of exactly 0 among them', 1001, -500, { volumeDb: 0, volumeRange: 800, pitchHz: 600 }],
  ])('finds the median and the 10th and 90th percentiles of a long answer with %s', (_, n, offset, expected) => {
    expect(analyseDelivery(ranked(n, offset), '', 'it')).toMatchObject(expected);
  });

  it('keeps nothing of a longer answer analysed before', () => {
    analyseDelivery(framesOf({ seconds: 20, db: -10, f0: 300 }), 'un altro testo', 'it');
    const m = analyseDelivery(framesOf(sentence(1), silence(1)), '', 'it');
    expect(m.series.map((point) => [point.db, point.st])).toEqual([[-22, 0], [-22, 0], [null, null], [null, null]]);
    expect(m).toMatchObject({ volumeDb: -22, volumeRange: 0, pitchHz: 200, pitchVar: 0 });
  });

  it('draws one series point every half second, without volume or pitch where nothing was said', () => {
    const m: DeliveryMetrics = analyseDelivery(framesOf(sentence(1), silence(1)), '', 'it');
    expect(m.series).toHaveLength(4);
    expect(m.series[0]).toMatchObject({ t: 0, db: -22, st: 0 });
    expect(m.series[3]).toMatchObject({ db: null, st: null });
    expect(m.series[1].t).toBeCloseTo(0.512, 3);
  });
});

describe('uncertaintyBand', () => {
  it.each([
    [0, 'low', 'Sicuro'], [21, 'low', 'Sicuro'], [22, 'mild', 'Abbastanza sicuro'], [41, 'mild', 'Abbastanza sicuro'],
    [42, 'medium', 'Qualche incertezza'], [61, 'medium', 'Qualche incertezza'], [62, 'high', 'Molto incerto'], [100, 'high', 'Molto incerto'],
  ])('%d is %s', (n, id, label) => {
    expect(uncertaintyBand(n)).toEqual({ id, label });
  });
});

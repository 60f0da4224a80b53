// How an answer was spoken, from the capture's frames and the recognised words: rate, pauses,
// fillers, hedges, rising or fading sentence endings, intonation and volume, and one index of
// uncertainty (0–100) weighing them. A few passes over the frames; pitch comes computed.
// Medians and percentiles are found by selection, not by sorting: a 20-minute answer has tens of
// thousands of frames, and sorting them all was most of the analysis's time.
import { countWords } from '../../document/text';
import { i18nMark } from '../../i18n';
import type { AudioFrame } from '../capture/frames';
import { FRAME_SECONDS } from '../capture/frames';
import { countTerms, FILLER_WORDS, HEDGE_WORDS, termsFor, writesWithoutSpaces, type TermCount } from './terms';

export interface SpeechRun {
  /** Index of the run's first speech frame. */
  start: number;
  /** Index of its last speech frame. */
  end: number;
}

export interface DeliveryParts {
  hedges: number;
  fillers: number;
  rising: number;
  pauses: number;
  fading: number;
  rate: number;
}

export interface SeriesPoint {
  t: number;
  db: number | null;
  /** Semitones from the median pitch. */
  st: number | null;
}

export interface DeliveryMetrics {
  duration: number;
  speaking: number;
  words: number;
  rate: number;
  rateUnit: 'words' | 'chars';
  pauses: number;
  longPauses: number;
  pauseShare: number;
  meanPause: number;
  volumeDb: number;
  volumeRange: number;
  fadingEnds: number;
  pitchHz: number | null;
  pitchVar: number | null;
  risingEnds: number | null;
  fillers: TermCount[];
  fillersPerMin: number;
  hedges: TermCount[];
  hedgesPer100: number;
  repetitions: number;
  uncertainty: number;
  parts: DeliveryParts;
  series: SeriesPoint[];
}

/** The normal speaking rate: words a minute, or characters for Chinese and Japanese. */
export const RATE_BAND = { words: [95, 185], chars: [150, 330] } as const;

const PAUSE_SECONDS = 0.5;
const LONG_PAUSE_SECONDS = 2;
const SENTENCE_SECONDS = 0.8;
const USABLE_SEMITONES = 9;

export const ramp = (x: number, a: number, b: number) => Math.min(1, Math.max(0, (x - a) / (b - a)));

/** Seconds between frames: the capture's own step, 32 ms when it cannot be told. */
export function frameStep(frames: readonly AudioFrame[]): number {
  return frames.length > 1 ? frames[1].t - frames[0].t : FRAME_SECONDS;
}

/**
 * The value that would stand at index `k` were `values` sorted; reorders `values` (Hoare's selection)
 * so that smaller values come before `k` and larger after. `lo`..`hi` narrows the search to a stretch
 * already known to hold `k`'s rank, as one selection leaves it for the next.
 */
function kthSmallest(values: Float64Array, k: number, lo = 0, hi = values.length - 1): number {
  while (lo < hi) {
    const pivot = values[(lo + hi) >> 1];
    let i = lo;
    let j = hi;
    while (i <= j) {
      while (values[i] < pivot) i++;
      while (values[j] > pivot) j--;
      if (i <= j) {
        const swap = values[i];
        values[i++] = values[j];
        values[j--] = swap;
      }
    }
    if (k <= j) hi = j;
    else if (k >= i) lo = i;
    else break;
  }
  return values[k];
}

/** The median of `values`, which it reorders. */
function middleOf(values: Float64Array): number {
  const mid = values.length >> 1;
  const upper = kthSmallest(values, mid);
  if (values.length % 2) return upper;
  // Selection leaves the lower half before `mid`: its largest is the value sorted just below.
  let lower = values[0];
  for (let i = 1; i < mid; i++) if (values[i] > lower) lower = values[i];
  return (lower + upper) / 2;
}

function median(values: Float64Array): number | null {
  return values.length ? middleOf(values) : null;
}

function sum(values: ArrayLike<number>): number {
  let total = 0;
  for (let i = 0; i < values.length; i++) total += values[i];
  return total;
}

const mean = (values: ArrayLike<number>) => (values.length ? sum(values) / values.length : 0);

function standardDeviation(values: Float64Array): number {
  if (values.length === 0) return 0;
  const average = mean(values);
  let squares = 0;
  for (let i = 0; i < values.length; i++) squares += (values[i] - average) ** 2;
  return Math.sqrt(squares / values.length);
}

/** The mean loudness of frames from..to − 1, of their speech frames alone with `speechOnly`; null if none. */
function meanDb(frames: readonly AudioFrame[], from: number, to: number, speechOnly: boolean): number | null {
  let total = 0;
  let n = 0;
  for (let i = from; i < to; i++) {
    if (speechOnly && !frames[i].speech) continue;
    total += frames[i].db;
    n++;
  }
  return n ? total / n : null;
}

/** Stretches of speech: frames closer than `gap` seconds join one run; runs of 0.15 s or less are dropped. */
export function speechRuns(frames: readonly AudioFrame[], gap = 0.35): SpeechRun[] {
  const r = frameStep(frames);
  const runs: SpeechRun[] = [];
  let open: SpeechRun | null = null;
  frames.forEach((frame, i) => {
    if (!frame.speech) return;
    if (open && (i - open.end) * r <= gap) {
      open.end = i;
      return;
    }
    if (open) runs.push(open);
    open = { start: i, end: i };
  });
  if (open) runs.push(open);
  return runs.filter((run) => (run.end - run.start) * r > 0.15);
}

// Every frame's pitch in semitones from the speaker's median, NaN where there is none or it
// lies beyond ±9 semitones of it (an octave error of the estimator); computed once, read by range.
function semitoneTrack(frames: readonly AudioFrame[]) {
  // One scratch array: first the pitches for their median, then each range's semitones.
  const gathered = new Float64Array(frames.length);
  let voiced = 0;
  for (const frame of frames) if (frame.f0 !== null) gathered[voiced++] = frame.f0;
  const pitchHz = median(gathered.subarray(0, voiced));
  const track = new Float64Array(frames.length).fill(NaN);
  if (pitchHz !== null) {
    for (let i = 0; i < frames.length; i++) {
      const f0 = frames[i].f0;
      if (f0 === null) continue;
      const st = 12 * Math.log2(f0 / pitchHz);
      if (Math.abs(st) <= USABLE_SEMITONES) track[i] = st;
    }
  }
  /** The usable semitones of frames from..to − 1, in an array of their own. */
  const semitonesOf = (from: number, to: number) => {
    let n = 0;
    for (let i = from; i < to; i++) {
      const st = track[i];
      if (st === st) gathered[n++] = st; // false for NaN alone
    }
    return gathered.slice(0, n);
  };
  return { pitchHz, semitonesOf };
}

type SemitonesOf = (from: number, to: number) => Float64Array;

// Endings of the runs long enough to be sentences: rising like a question, or fading out.
function sentenceEndings(frames: readonly AudioFrame[], runs: readonly SpeechRun[], r: number, semitonesOf: SemitonesOf) {
  const k = Math.round(0.35 / r);
  const sentences = runs.filter((run) => (run.end - run.start + 1) * r >= SENTENCE_SECONDS);
  let checked = 0;
  let rising = 0;
  let fading = 0;
  for (const run of sentences) {
    const endStart = Math.max(run.start, run.end - k);
    const bodyStart = Math.max(run.start, run.end - 4 * k);
    const endPitch = semitonesOf(endStart, run.end + 1);
    const bodyPitch = semitonesOf(bodyStart, endStart);
    if (endPitch.length >= 3 && bodyPitch.length >= 5) {
      checked++;
      if (median(endPitch)! - median(bodyPitch)! > 1.5) rising++;
    }
    if (bodyStart < endStart && meanDb(frames, bodyStart, endStart, false)! - meanDb(frames, endStart, run.end + 1, false)! > 9) fading++;
  }
  return {
    sentences: sentences.length,
    checked,
    risingEnds: checked ? rising / checked : null,
    fadingEnds: sentences.length ? fading / sentences.length : 0,
  };
}

function pausesBetween(runs: readonly SpeechRun[], r: number): number[] {
  return runs.slice(1).map((run, i) => (run.start - runs[i].end - 1) * r).filter((seconds) => seconds >= PAUSE_SECONDS);
}

function volume(frames: readonly AudioFrame[]) {
  const speech = new Float64Array(frames.length);
  let n = 0;
  for (const frame of frames) if (frame.speech) speech[n++] = frame.db;
  if (n === 0) return { volumeDb: 0, volumeRange: 0 };
  const db = speech.subarray(0, n);
  const volumeDb = middleOf(db);
  // The median's selection split the values at n / 2: each percentile lies on its side.
  const mid = n >> 1;
  return { volumeDb, volumeRange: kthSmallest(db, Math.floor(0.9 * n), mid) - kthSmallest(db, Math.floor(0.1 * n), 0, mid) };
}

/** Places where a word of two or more letters comes twice in a row, apart from spaces and commas. */
export function countRepetitions(transcript: string, language: string): number {
  const lower = transcript.toLocaleLowerCase(language || undefined);
  const words = [...lower.matchAll(/\p{L}+/gu)];
  let n = 0;
  for (let i = 1; i < words.length; i++) {
    const [before, word] = [words[i - 1], words[i]];
    const between = lower.slice(before.index + before[0].length, word.index);
    if (word[0] === before[0] && [...word[0]].length >= 2 && /^[\s,]+$/.test(between)) n++;
  }
  return n;
}

function series(frames: readonly AudioFrame[], r: number, semitonesOf: SemitonesOf): SeriesPoint[] {
  const size = Math.max(1, Math.round(0.5 / r));
  const points: SeriesPoint[] = [];
  for (let at = 0; at < frames.length; at += size) {
    const end = Math.min(frames.length, at + size);
    points.push({ t: frames[at].t, db: meanDb(frames, at, end, true), st: median(semitonesOf(at, end)) });
  }
  return points;
}

export function analyseDelivery(frames: readonly AudioFrame[], transcript: string, language: string): DeliveryMetrics {
  const r = frameStep(frames);
  const runs = speechRuns(frames);
  // Without a run of speech the span is one frame: every figure stays finite.
  const span = runs.length ? Math.max(r, (runs.at(-1)!.end - runs[0].start + 1) * r) : r;
  const speaking = runs.reduce((sum, run) => sum + (run.end - run.start + 1) * r, 0);
  const pauses = pausesBetween(runs, r);
  const longPauses = pauses.filter((seconds) => seconds >= LONG_PAUSE_SECONDS).length;
  const minutes = Math.max(span / 60, 1 / 60);

  const { pitchHz, semitonesOf } = semitoneTrack(frames);
  const usablePitches = semitonesOf(0, frames.length);
  const pitchVar = usablePitches.length > 30 ? standardDeviation(usablePitches) : null;
  const endings = sentenceEndings(frames, runs, r, semitonesOf);

  const noSpaces = writesWithoutSpaces(language);
  const rateUnit = noSpaces ? 'chars' : 'words';
  const words = countWords(transcript);
  const rate = words / minutes;
  const fillers = countTerms(transcript, termsFor(FILLER_WORDS, language), language);
  const hedges = countTerms(transcript, termsFor(HEDGE_WORDS, language), language);
  const total = (counts: TermCount[]) => counts.reduce((sum, c) => sum + c.n, 0);
  const fillersPerMin = total(fillers) / minutes;
  const hedgesPer100 = words ? (total(hedges) / words) * 100 : 0;
  const pauseShare = 1 - speaking / span;

  const [low, high] = RATE_BAND[rateUnit];
  const parts: DeliveryParts = {
    hedges: ramp(hedgesPer100, 0.3, 4),
    fillers: ramp(fillersPerMin, 1, 9),
    rising: endings.checked >= 4 && endings.risingEnds !== null ? ramp(endings.risingEnds, 0.12, 0.5) : 0,
    pauses: Math.max(ramp(pauseShare, 0.2, 0.5), ramp(longPauses / minutes, 0.3, 2.5)),
    fading: endings.sentences >= 4 ? ramp(endings.fadingEnds, 0.15, 0.6) : 0,
    rate: words > 20 ? Math.max(ramp(low - rate, 0, 0.35 * low), ramp(rate - high, 0, 0.3 * high)) : 0,
  };
  const uncertainty = Math.round(100 * (0.27 * parts.hedges + 0.2 * parts.fillers + 0.18 * parts.rising + 0.17 * parts.pauses + 0.1 * parts.fading + 0.08 * parts.rate));

  return {
    duration: frames.length * r,
    speaking,
    words,
    rate,
    rateUnit,
    pauses: pauses.length,
    longPauses,
    pauseShare,
    meanPause: mean(pauses),
    ...volume(frames),
    fadingEnds: endings.fadingEnds,
    pitchHz,
    pitchVar,
    risingEnds: endings.risingEnds,
    fillers,
    fillersPerMin,
    hedges,
    hedgesPer100,
    repetitions: noSpaces ? 0 : countRepetitions(transcript, language),
    uncertainty,
    parts,
    series: series(frames, r, semitonesOf),
  };
}

export type UncertaintyBandId = 'low' | 'mild' | 'medium' | 'high';

const BANDS: { below: number; id: UncertaintyBandId; label: string }[] = [
  { below: 22, id: 'low', label: i18nMark('Sicuro') },
  { below: 42, id: 'mild', label: i18nMark('Abbastanza sicuro') },
  { below: 62, id: 'medium', label: i18nMark('Qualche incertezza') },
  { below: Infinity, id: 'high', label: i18nMark('Molto incerto') },
];

/** The band of an uncertainty index, with its label (translated where it is shown). */
export function uncertaintyBand(uncertainty: number): { id: UncertaintyBandId; label: string } {
  const { id, label } = BANDS.find((band) => uncertainty < band.below)!;
  return { id, label };
}

// How an answer was spoken, from the capture's frames and the recognised words: rate, pauses,
// fillers, hedges, rising or fading sentence endings, intonation and volume, and one index of
// uncertainty (0–100) weighing them. Pitch comes computed.
// A 20-minute answer has tens of thousands of frames: they are read once into typed columns that
// the later figures read by range, and medians and percentiles are found by selection in one
// scratch array, not by sorting or by copying ranges.
import { countWords } from '../../document/text';
import { i18nMark } from '../../i18n';
import type { AudioFrame } from '../capture/frames';
import { FRAME_SECONDS } from '../capture/frames';
import { countRepetitions, spokenWords } from './spokenWords';
import { countTermsIn, FILLER_WORDS, HEDGE_WORDS, termsFor, writesWithoutSpaces, type TermCount } from './terms';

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
/** Speech frames closer than this join one run. */
const RUN_GAP_SECONDS = 0.35;
const USABLE_SEMITONES = 9;

export const ramp = (x: number, a: number, b: number) => Math.min(1, Math.max(0, (x - a) / (b - a)));

/** Seconds between frames: the capture's own step, 32 ms when it cannot be told. */
export function frameStep(frames: readonly AudioFrame[]): number {
  return frames.length > 1 ? frames[1].t - frames[0].t : FRAME_SECONDS;
}

/** Longer stretches than this are first narrowed around the rank sought, as below. */
const SAMPLED_SELECTION = 600;

/**
 * The value that would stand at index `k` were values lo..hi sorted; reorders them (Hoare's
 * selection) so that smaller values come before `k` and larger after. A narrower lo..hi, already
 * known to hold `k`'s rank, is how one selection leaves the stretch for the next.
 * With `orderly` values (no NaN and no −0: equal values are then the same number, so every way of
 * selecting finds the same one at a rank), a long stretch is first put in order around `k` within
 * a small stretch of it (Floyd and Rivest), whose value at `k` is then a pivot close to the one
 * sought: about a third fewer comparisons. Other values keep the plain path, and its answers.
 */
function kthSmallest(values: Float64Array, k: number, lo: number, hi: number, orderly = false): number {
  while (lo < hi) {
    let pivot = values[(lo + hi) >> 1];
    if (orderly && hi - lo > SAMPLED_SELECTION) {
      const n = hi - lo + 1;
      const rank = k - lo + 1;
      const z = Math.log(n);
      const size = 0.5 * Math.exp((2 * z) / 3);
      const shift = 0.5 * Math.sqrt((z * size * (n - size)) / n) * (rank < n / 2 ? -1 : 1);
      kthSmallest(values, k, Math.max(lo, Math.floor(k - (rank * size) / n + shift)), Math.min(hi, Math.floor(k + ((n - rank) * size) / n + shift)), true);
      pivot = values[k];
    }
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

/** The median of values from..to − 1 (at least one), which it reorders; `orderly` as for `kthSmallest`. */
function middleOf(values: Float64Array, from: number, to: number, orderly = false): number {
  const mid = from + ((to - from) >> 1);
  const upper = kthSmallest(values, mid, from, to - 1, orderly);
  if ((to - from) % 2) return upper;
  // Selection leaves the lower half before `mid`: its largest is the value sorted just below.
  let lower = values[from];
  for (let i = from + 1; i < mid; i++) if (values[i] > lower) lower = values[i];
  return (lower + upper) / 2;
}

const mean = (values: readonly number[]) => {
  let total = 0;
  for (const value of values) total += value;
  return values.length ? total / values.length : 0;
};

/**
 * The frames read once into typed columns: loudness, speech (1 or 0), and pitch, NaN where there is
 * none. The loudness of the speech frames and the pitches are gathered too, in order, for their
 * medians, with whether they are orderly (see `kthSmallest`); the pitches' array then serves
 * as scratch for the medians of every range. The runs of speech are found on the way.
 */
interface Columns {
  runs: SpeechRun[];
  db: Float64Array;
  speech: Uint8Array;
  f0: Float64Array;
  speechDb: Float64Array;
  speechCount: number;
  speechDbOrderly: boolean;
  pitches: Float64Array;
  voiced: number;
  pitchesOrderly: boolean;
}

/** Whether a value may stand among orderly ones (see `kthSmallest`): neither NaN nor −0. */
const isOrderly = (value: number) => value === value && !(value === 0 && 1 / value < 0);

// The columns' arrays, kept from one analysis to the next and replaced by larger ones for a longer
// answer: allocating them afresh each time cost a third as much as filling them. Every array is
// written before it is read, up to the frames' count.
const columnArrays = { db: new Float64Array(0), speech: new Uint8Array(0), f0: new Float64Array(0), speechDb: new Float64Array(0), pitches: new Float64Array(0) };

function arraysFor(n: number) {
  if (columnArrays.db.length < n) {
    columnArrays.db = new Float64Array(n);
    columnArrays.speech = new Uint8Array(n);
    columnArrays.f0 = new Float64Array(n);
    columnArrays.speechDb = new Float64Array(n);
    columnArrays.pitches = new Float64Array(n);
  }
  const { db, speech, f0, speechDb, pitches } = columnArrays;
  return { db: db.subarray(0, n), speech: speech.subarray(0, n), f0: f0.subarray(0, n), speechDb: speechDb.subarray(0, n), pitches: pitches.subarray(0, n) };
}

// On the way, the stretches of speech: frames closer than `gap` seconds join one run, and runs of
// 0.15 s or less are dropped.
function readColumns(frames: readonly AudioFrame[], r: number, gap: number): Columns {
  const n = frames.length;
  const columns = { runs: [] as SpeechRun[], ...arraysFor(n), speechCount: 0, speechDbOrderly: true, voiced: 0, pitchesOrderly: true };
  const { runs, db, speech, f0, speechDb, pitches } = columns;
  let start = -1;
  let end = -1;
  const close = () => {
    if (start >= 0 && (end - start) * r > 0.15) runs.push({ start, end });
  };
  for (let i = 0; i < n; i++) {
    const frame = frames[i];
    const loudness = frame.db;
    db[i] = loudness;
    const spoken = frame.speech;
    speech[i] = spoken ? 1 : 0;
    if (spoken) {
      speechDb[columns.speechCount++] = loudness;
      if (!isOrderly(loudness)) columns.speechDbOrderly = false;
      if (start >= 0 && (i - end) * r <= gap) end = i;
      else {
        close();
        start = end = i;
      }
    }
    const pitch = frame.f0;
    if (pitch === null) f0[i] = NaN;
    else {
      f0[i] = pitches[columns.voiced++] = pitch;
      if (!isOrderly(pitch)) columns.pitchesOrderly = false;
    }
  }
  close();
  return columns;
}

/** The mean loudness of frames from..to − 1, of their speech frames alone with `speechOnly`; null if none. */
function meanDb({ db, speech }: Columns, from: number, to: number, speechOnly: boolean): number | null {
  let total = 0;
  let n = 0;
  for (let i = from; i < to; i++) {
    if (speechOnly && !speech[i]) continue;
    total += db[i];
    n++;
  }
  return n ? total / n : null;
}

/** Stretches of speech: frames closer than `gap` seconds join one run; runs of 0.15 s or less are dropped. */
export function speechRuns(frames: readonly AudioFrame[], gap = RUN_GAP_SECONDS): SpeechRun[] {
  return readColumns(frames, frameStep(frames), gap).runs;
}

/**
 * Turns the pitch column, in place, into semitones from the speaker's median pitch: NaN where there
 * is none or it lies beyond ±9 semitones of it (an octave error of the estimator). Gives that median,
 * the spread of the usable semitones once more than 30 are, and, drawn block by block on the same
 * pass, the series: every half second's speech loudness and median usable semitone.
 */
function semitonesAndSeries(frames: readonly AudioFrame[], columns: Columns, r: number) {
  const { f0: track, pitches: scratch, voiced } = columns;
  const pitchHz = voiced ? middleOf(scratch, 0, voiced, columns.pitchesOrderly) : null;
  const size = Math.max(1, Math.round(0.5 / r));
  const series: SeriesPoint[] = [];
  let usable = 0;
  let total = 0;
  for (let at = 0; at < track.length; at += size) {
    const end = Math.min(track.length, at + size);
    let inBlock = 0;
    for (let i = at; i < end; i++) {
      const f0 = track[i];
      if (f0 !== f0) continue; // no pitch, so no median either: NaN stays
      const st = 12 * Math.log2(f0 / pitchHz!);
      if (Math.abs(st) <= USABLE_SEMITONES) {
        track[i] = scratch[inBlock++] = st;
        usable++;
        total += st;
      } else track[i] = NaN;
    }
    series.push({ t: frames[at].t, db: meanDb(columns, at, end, true), st: inBlock ? middleOf(scratch, 0, inBlock) : null });
  }
  if (usable <= 30) return { pitchHz, pitchVar: null, series };
  const average = total / usable;
  let squares = 0;
  for (let i = 0; i < track.length; i++) if (track[i] === track[i]) squares += (track[i] - average) ** 2;
  return { pitchHz, pitchVar: Math.sqrt(squares / usable), series };
}

/** Copies the usable semitones of frames from..to − 1 into the scratch from `at`; gives where they end. */
function gatherSemitones({ f0: track, pitches: scratch }: Columns, from: number, to: number, at: number): number {
  for (let i = from; i < to; i++) {
    const st = track[i];
    if (st === st) scratch[at++] = st; // false for NaN alone
  }
  return at;
}

// Endings of the runs long enough to be sentences: rising like a question, or fading out.
function sentenceEndings(columns: Columns, runs: readonly SpeechRun[], r: number) {
  const k = Math.round(0.35 / r);
  const sentences = runs.filter((run) => (run.end - run.start + 1) * r >= SENTENCE_SECONDS);
  let checked = 0;
  let rising = 0;
  let fading = 0;
  for (const run of sentences) {
    const endStart = Math.max(run.start, run.end - k);
    const bodyStart = Math.max(run.start, run.end - 4 * k);
    const endPitches = gatherSemitones(columns, endStart, run.end + 1, 0);
    const bodyPitches = gatherSemitones(columns, bodyStart, endStart, endPitches);
    if (endPitches >= 3 && bodyPitches - endPitches >= 5) {
      checked++;
      if (middleOf(columns.pitches, 0, endPitches) - middleOf(columns.pitches, endPitches, bodyPitches) > 1.5) rising++;
    }
    if (bodyStart < endStart && meanDb(columns, bodyStart, endStart, false)! - meanDb(columns, endStart, run.end + 1, false)! > 9) fading++;
  }
  return {
    sentences: sentences.length,
    checked,
    risingEnds: checked ? rising / checked : null,
    fadingEnds: sentences.length ? fading / sentences.length : 0,
  };
}

function pausesBetween(runs: readonly SpeechRun[], r: number): number[] {
  const pauses: number[] = [];
  for (let i = 1; i < runs.length; i++) {
    const seconds = (runs[i].start - runs[i - 1].end - 1) * r;
    if (seconds >= PAUSE_SECONDS) pauses.push(seconds);
  }
  return pauses;
}

function volume({ speechDb: db, speechCount: n, speechDbOrderly: orderly }: Columns) {
  if (n === 0) return { volumeDb: 0, volumeRange: 0 };
  const volumeDb = middleOf(db, 0, n, orderly);
  // The median's selection split the values at n / 2: each percentile lies on its side.
  const mid = n >> 1;
  return { volumeDb, volumeRange: kthSmallest(db, Math.floor(0.9 * n), mid, n - 1, orderly) - kthSmallest(db, Math.floor(0.1 * n), 0, mid, orderly) };
}

export function analyseDelivery(frames: readonly AudioFrame[], transcript: string, language: string): DeliveryMetrics {
  const r = frameStep(frames);
  const columns = readColumns(frames, r, RUN_GAP_SECONDS);
  const { runs } = columns;
  // Without a run of speech the span is one frame: every figure stays finite.
  const span = runs.length ? Math.max(r, (runs.at(-1)!.end - runs[0].start + 1) * r) : r;
  const speaking = runs.reduce((sum, run) => sum + (run.end - run.start + 1) * r, 0);
  const pauses = pausesBetween(runs, r);
  const longPauses = pauses.filter((seconds) => seconds >= LONG_PAUSE_SECONDS).length;
  const minutes = Math.max(span / 60, 1 / 60);

  const { pitchHz, pitchVar, series } = semitonesAndSeries(frames, columns, r);
  const endings = sentenceEndings(columns, runs, r);

  const noSpaces = writesWithoutSpaces(language);
  const rateUnit = noSpaces ? 'chars' : 'words';
  const words = countWords(transcript);
  const rate = words / minutes;
  const spoken = spokenWords(transcript, language);
  const fillers = countTermsIn(spoken, termsFor(FILLER_WORDS, language), language);
  const hedges = countTermsIn(spoken, termsFor(HEDGE_WORDS, language), language);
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
    ...volume(columns),
    fadingEnds: endings.fadingEnds,
    pitchHz,
    pitchVar,
    risingEnds: endings.risingEnds,
    fillers,
    fillersPerMin,
    hedges,
    hedgesPer100,
    repetitions: noSpaces ? 0 : countRepetitions(spoken),
    uncertainty,
    parts,
    series,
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

// One pass over a chapter's plain text for the statistics summary: its words counted as
// `countWords` counts them, and its letter runs (letters joined by apostrophes and hyphens)
// tallied for the most-used words and the letter count, without a string made per word.
import { scanWords } from '../../document/wordScan';

/** Distinct letter runs in order of first appearance with how often each occurs, keyed by a hash of their characters. */
export interface RunTally {
  runs: string[];
  counts: number[];
  hashes: number[];
  /** Open addressing: 1 + the index of a run, 0 for a free slot; the length is a power of two. */
  slots: Int32Array;
}

export function newRunTally(): RunTally {
  return { runs: [], counts: [], hashes: [], slots: new Int32Array(1024) };
}

const sameRun = (run: string, text: string, start: number, end: number): boolean => run.length === end - start && text.startsWith(run, start);

function placeRun(slots: Int32Array, hash: number, index: number): void {
  const mask = slots.length - 1;
  let slot = hash & mask;
  while (slots[slot] !== 0) slot = (slot + 1) & mask;
  slots[slot] = index + 1;
}

function addRun(tally: RunTally, text: string, start: number, end: number, hash: number): void {
  const mask = tally.slots.length - 1;
  for (let slot = hash & mask; ; slot = (slot + 1) & mask) {
    const entry = tally.slots[slot];
    if (entry === 0) break;
    const index = entry - 1;
    if (tally.hashes[index] === hash && sameRun(tally.runs[index], text, start, end)) {
      tally.counts[index]++;
      return;
    }
  }
  const index = tally.runs.length;
  tally.runs.push(text.slice(start, end));
  tally.counts.push(1);
  tally.hashes.push(hash);
  if (2 * (index + 1) > tally.slots.length) {
    tally.slots = new Int32Array(tally.slots.length * 2);
    tally.hashes.forEach((h, i) => placeRun(tally.slots, h, i));
  } else {
    placeRun(tally.slots, hash, index);
  }
}

/** The words of the text as `countWords` counts them; its letter runs, as written, are added to the tally. */
export function scanText(text: string, tally: RunTally): number {
  return scanWords(text, addRun, tally);
}

// The voice figures, side by side in one run:
// - the microphone's frame pipeline (resampling to 16 kHz, loudness, noise floor, pitch on speech
//   frames) over 10 minutes of espeak-ng speech at 44.1 kHz in 4,096-sample buffers, against a
//   bare copy of the same buffers, and as a share of the audio's own duration;
// - the delivery analysis of a 20-minute answer (37,500 frames) against one pass computing its
//   mean loudness.
// Run from the repository root with bench/voice.sh (it installs espeak-ng and sox), or, with both there,
//   node bench/voice.mjs [--same-as REVISION]
// With --same-as it also checks that the delivery analysis gives exactly the figures of REVISION's
// (a branch or commit of this repository) on the 20-minute answer and on 400 random ones.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { runnerImport } = await import(path.join(root, 'web/node_modules/vite/dist/node/index.js'));
const load = async (file) => (await runnerImport(path.join(root, file))).module;
const { createFramePipeline } = await load('web/voice/capture/frames.ts');
const { analyseDelivery } = await load('web/voice/delivery/analysis.ts');
const { figures, firstDifference, loadAtRevision, randomAnswers } = await import('./delivery-sameness.mjs');
const sameAs = process.argv.includes('--same-as') ? process.argv[process.argv.indexOf('--same-as') + 1] : null;

const CONTEXT_RATE = 44100;
const BUFFER = 4096;
const SECONDS = 600;
const TEXT = 'La tesi studia le città italiane e il modo in cui sono cambiate negli ultimi trent’anni. '
  + 'Nel primo capitolo, ehm, presento le fonti: gli archivi comunali, le interviste e i dati del censimento. '
  + 'Forse la parte più difficile è stata mettere insieme misure che non erano state pensate per essere confrontate. ';

// About a minute of speech made once, repeated to ten: the pipeline has no memory longer than a segment.
function speech() {
  const dir = mkdtempSync(path.join(tmpdir(), 'scriptor-voice-bench-'));
  try {
    writeFileSync(path.join(dir, 'text.txt'), TEXT.repeat(6));
    execFileSync('espeak-ng', ['-v', 'it', '-s', '150', '-f', path.join(dir, 'text.txt'), '-w', path.join(dir, 'speech.wav')]);
    execFileSync('sox', [path.join(dir, 'speech.wav'), '-r', String(CONTEXT_RATE), '-c', '1', '-e', 'floating-point', '-b', '32', path.join(dir, 'speech.f32')]);
    const once = new Float32Array(readFileSync(path.join(dir, 'speech.f32')).buffer.slice(0));
    const audio = new Float32Array(SECONDS * CONTEXT_RATE);
    for (let at = 0; at < audio.length; at += once.length) audio.set(once.subarray(0, Math.min(once.length, audio.length - at)), at);
    return audio;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The median of `runs` timings in milliseconds, after one warm-up. */
function timed(runs, work) {
  work();
  const times = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    work();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[runs >> 1];
}

/**
 * Timings in milliseconds of each piece of work, taken in turn for `rounds` rounds after ten
 * untimed ones, so that both sides of a ratio see the same moments of a busy machine: the median,
 * and the quartiles for how much they moved.
 */
function interleaved(rounds, pieces) {
  const times = pieces.map(() => []);
  for (let round = -10; round < rounds; round++) {
    pieces.forEach(({ before, work }, i) => {
      before?.();
      const start = performance.now();
      work();
      if (round >= 0) times[i].push(performance.now() - start);
    });
  }
  return times.map((list) => {
    list.sort((a, b) => a - b);
    const at = (share) => list[Math.floor(share * (list.length - 1))];
    return { median: at(0.5), low: at(0.25), high: at(0.75) };
  });
}

const audio = speech();
const buffers = [];
for (let at = 0; at + BUFFER <= audio.length; at += BUFFER) buffers.push(audio.subarray(at, at + BUFFER));

let sink = 0;
const copy = timed(3, () => {
  for (const buffer of buffers) sink += buffer.slice()[100];
});
let frames = [];
const pipeline = timed(3, () => {
  const run = createFramePipeline(CONTEXT_RATE);
  for (const buffer of buffers) run.push(buffer);
  frames = run.frames;
  sink += frames.length;
});
const speechShare = frames.filter((f) => f.speech).length / frames.length;

// Twenty minutes: the ten-minute frames twice over, timed on.
const step = frames[1].t - frames[0].t;
const talk = [...frames, ...frames].map((frame, i) => ({ ...frame, t: i * step }));
const transcript = TEXT.repeat(Math.round(talk.length / 16 / 45));
const meanDbPass = () => {
  let sum = 0;
  for (const frame of talk) sum += frame.db;
  sink += sum / talk.length;
};
const [meanDb, analysis] = interleaved(101, [
  // Run twice and timed the second time: the pass is measured with its frames at hand, as when it runs alone.
  { before: meanDbPass, work: meanDbPass },
  { work: () => { sink += analyseDelivery(talk, transcript, 'it').uncertainty; } },
]);

const audioMs = (buffers.length * BUFFER * 1000) / CONTEXT_RATE;
console.log(`frame pipeline over ${SECONDS / 60} min at 44.1 kHz (${(speechShare * 100).toFixed(0)} % speech frames): ${pipeline.toFixed(0)} ms, bare copy ${copy.toFixed(1)} ms: ${(pipeline / copy).toFixed(1)}×; real-time factor ${((pipeline / audioMs) * 100).toFixed(2)} %   (aim ≤ 5 %)`);
const spread = ({ low, high }, digits) => `${low.toFixed(digits)}–${high.toFixed(digits)}`;
console.log(`analyseDelivery of ${talk.length} frames (20 min): ${analysis.median.toFixed(1)} ms (quartiles ${spread(analysis, 1)}), mean dB pass ${meanDb.median.toFixed(2)} ms (${spread(meanDb, 2)}): ${(analysis.median / meanDb.median).toFixed(1)}×, medians of 101 rounds taken in turn   (aim ≤ 20×, ≤ 50 ms)`);
if (sameAs) {
  const reference = await loadAtRevision(root, sameAs, 'web/voice/delivery/analysis.ts', runnerImport);
  try {
    const before = reference.module.analyseDelivery;
    if (figures(analyseDelivery(talk, transcript, 'it')) !== figures(before(talk, transcript, 'it'))) throw new Error(`the 20-minute answer's figures differ from ${sameAs}'s`);
    const answers = randomAnswers(400);
    const differs = firstDifference(answers, analyseDelivery, before);
    if (differs >= 0) {
      const { frames, transcript: words, language } = answers[differs];
      throw new Error(`random answer ${differs} (${frames.length} frames, ${JSON.stringify(language)}, ${JSON.stringify(words)}) differs from ${sameAs}'s`);
    }
    console.log(`delivery figures the same as ${sameAs}'s on the 20-minute answer and 400 random ones`);
  } finally {
    reference.done();
  }
}
// The results feed a sum that is printed, so that no pass can be skipped as unused.
console.log(`(checksum ${sink.toFixed(3)})`);

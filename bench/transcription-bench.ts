// Cutting two hours of recording into pieces and laying out 10,000 transcript segments, each
// against the bare pass it cannot beat, in one run.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/transcription-bench.ts'))"
import { chunkPcm, SAMPLE_RATE } from '../web/voice/transcription/pcm';
import { segmentsToDoc } from '../web/voice/transcription/transcriptText';
import { timed } from './generated-thesis';

// Speech-like level changes with a short pause every 7 s, so that the quiet search has work.
const pcm = new Float32Array(2 * 3600 * SAMPLE_RATE);
for (let i = 0; i < pcm.length; i++) pcm[i] = (i % (7 * SAMPLE_RATE)) < 4000 ? 0 : Math.sin(i / 7) * 0.4;

let sink = 0;
const bare = timed(3, () => {
  let sum = 0;
  for (let i = 0; i < pcm.length; i++) sum += pcm[i] * pcm[i];
  sink += sum;
});
const cut = timed(3, () => {
  sink += chunkPcm(pcm, 600).length + chunkPcm(pcm, 30).length;
});

const segments = Array.from({ length: 10_000 }, (_, i) => ({
  start: i * 2.2, end: i * 2.2 + 2, text: `frase numero ${i} della lunga intervista registrata`, ...(i % 40 < 20 ? { speaker: 'A' } : { speaker: 'B' }),
}));
const stringify = timed(20, () => {
  sink += JSON.stringify(segments).length;
});
const layout = timed(20, () => {
  sink += segmentsToDoc(segments, { A: 'Intervistatrice', B: '' }).content!.length;
});

console.log(`chunkPcm of 2 h (600 s and 30 s pieces): ${cut.toFixed(1)} ms, sum of squares ${bare.toFixed(1)} ms: ${(cut / bare).toFixed(2)}×   (aim ≤ 2×)`);
console.log(`segmentsToDoc of 10,000 segments: ${layout.toFixed(2)} ms, JSON.stringify ${stringify.toFixed(2)} ms: ${(layout / stringify).toFixed(2)}×   (aim ≤ 5×)`);
// The results feed a sum that is printed, so that no pass can be skipped as unused.
console.log(`(checksum ${sink})`);

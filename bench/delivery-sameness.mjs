// Whether the delivery analysis of this tree gives exactly the figures of another revision's, on
// the bench's 20-minute answer and on 400 random answers: a change made for speed must not move
// a single digit. The other revision's web/ is unpacked from git beside this tree's packages.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

/** Loads `file` (relative to the repository) as it stands at `revision`, and cleans up with `done`. */
export async function loadAtRevision(root, revision, file, runnerImport) {
  const commit = execFileSync('git', ['-C', root, 'rev-parse', '--verify', '--quiet', '--end-of-options', `${revision}^{commit}`], { encoding: 'utf8' }).trim();
  const dir = mkdtempSync(path.join(tmpdir(), 'scriptor-revision-'));
  const archive = path.join(dir, 'web.tar');
  execFileSync('git', ['-C', root, 'archive', '--format=tar', '-o', archive, commit, 'web']);
  execFileSync('tar', ['-x', '-f', archive, '-C', dir]);
  symlinkSync(path.join(root, 'web/node_modules'), path.join(dir, 'web/node_modules'));
  const module = (await runnerImport(path.join(dir, file))).module;
  return { module, done: () => rmSync(dir, { recursive: true, force: true }) };
}

// A small seeded generator, so that every run checks the same answers.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const LANGUAGES = ['it', 'it-IT', 'en', 'de', 'fr', 'es', 'pt', 'ru', 'ja', 'zh', 'ar', 'ko', ''];
const WORDS = ['la', 'tesi', 'tesi', 'Città', 'è', 'a', 'un', 'po’', "po'", 'non', 'so', 'sono', 'sicuro', 'ehm', 'Ehm', 'forse', 'FORSE',
  'i', 'think', 'um', 'like', 'you', 'know', 'peut-être', 'euh', 'äh', 'also', 'вот', 'ну', 'えーと', 'たぶん', '我觉得', '可能', '嗯',
  'يعني', 'ربما', '2024', 'l’archivio', 'x', 'dati', 'dati', 'İstanbul', 'ΣΟΦΙΑ', '𝒜𝒷', '\ud835x', '😀'];
const SEPARATORS = [' ', ' ', ' ', ', ', '. ', '? ', ' , ', '-', '’', '\u00a0', '\n', '', '…'];

/**
 * A random answer: stretches of speech and silence with ties, gaps in pitch, octave errors, and
 * words; one in ten also has loudness or pitch values no capture gives (zeros of both signs, NaN,
 * infinities), whose figures must not change either.
 */
function randomAnswer(next, index) {
  const pick = (list) => list[Math.floor(next() * list.length)];
  const odd = index % 10 === 5 ? [0, -0, NaN, -Infinity, Infinity] : null;
  const oddly = (value) => (odd && next() < 0.02 ? pick(odd) : value);
  const step = pick([0.032, 0.032, 0.032, 0.02, 0.05, 0.1]);
  const frames = [];
  const stretches = Math.floor(next() * 40);
  const base = 80 + next() * 200;
  for (let s = 0; s < stretches; s++) {
    const speech = next() < 0.6;
    const n = 1 + Math.floor(next() * (next() < 0.2 ? 400 : 60));
    const level = -70 + next() * 60;
    for (let i = 0; i < n; i++) {
      const db = oddly(next() < 0.3 ? Math.round(level) : level + (next() - 0.5) * 20);
      let f0 = null;
      if (speech && next() < 0.8) {
        f0 = next() < 0.2 ? Math.round(base) : base * 2 ** ((next() - 0.5) * 6);
        if (next() < 0.05) f0 *= pick([2, 3, 0.5]);
        f0 = oddly(f0);
      }
      frames.push({ t: frames.length * step, db, f0, speech });
    }
  }
  const words = Math.floor(next() * (index % 10 === 0 ? 400 : 40));
  let transcript = '';
  for (let w = 0; w < words; w++) transcript += pick(WORDS) + pick(SEPARATORS);
  return { frames, transcript, language: pick(LANGUAGES) };
}

export function randomAnswers(count, seed = 26) {
  const next = random(seed);
  return Array.from({ length: count }, (_, i) => randomAnswer(next, i));
}

/** The figures as text that tells every double apart, −0 and NaN included. */
export const figures = (metrics) =>
  JSON.stringify(metrics, (_, value) => {
    if (Object.is(value, -0)) return '-0';
    return Number.isNaN(value) ? 'NaN' : value;
  });

/** The first answer, by index, whose figures differ between the two analyses; -1 if none. */
export function firstDifference(answers, analyse, reference) {
  return answers.findIndex(({ frames, transcript, language }) =>
    figures(analyse(frames, transcript, language)) !== figures(reference(frames, transcript, language)));
}

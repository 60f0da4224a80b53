// Our speller beside the hunspell command, per language, on the system word list (for Russian,
// the forms unmunch makes of the dictionary) and on seeded one-edit misspellings of its words.
// Run through bench/spelling.sh, which installs what it reads.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { affCharset, decodeDictionaryText } from '../web/language/spelling/charsets';
import { HunspellSpeller } from '../web/language/spelling/hunspell';

const LANGUAGES: [string, string][] = [
  ['it_IT', '/usr/share/dict/italian'],
  ['en_US', '/usr/share/dict/american-english'],
  ['de_DE', '/usr/share/dict/ngerman'],
  ['fr', '/usr/share/dict/french'],
  ['es_ES', '/usr/share/dict/spanish'],
  ['ru_RU', ''],
];
const WORDS = 60_000;
const MISSPELLINGS = 2_000;
const SUGGESTED = 150;
const ONE_TOKEN = /^[\p{L}\p{M}]+$/u;

/** A small seeded generator, so every run measures the same words. */
function random(seed: number): () => number {
  let state = seed;
  return () => ((state = (state * 1_103_515_245 + 12_345) % 2 ** 31) / 2 ** 31);
}

function evenly<T>(items: T[], count: number): T[] {
  if (items.length <= count) return items;
  const step = items.length / count;
  return Array.from({ length: count }, (_, i) => items[Math.floor(i * step)]);
}

function misspell(words: string[], next: () => number): string[] {
  const letters = [...new Set(words.join(''))];
  return words.map((word) => {
    const chars = [...word];
    const at = Math.floor(next() * chars.length);
    const letter = letters[Math.floor(next() * letters.length)];
    const edit = Math.floor(next() * 3);
    if (edit === 0 && chars.length > 2) chars.splice(at, 1);
    else if (edit === 1) chars.splice(at, 0, letter);
    else chars[at] = letter;
    return chars.join('');
  });
}

function wordsOf(lang: string, list: string): string[] {
  const text = list
    ? fs.readFileSync(list, 'utf8')
    : execFileSync('unmunch', [`/usr/share/hunspell/${lang}.dic`, `/usr/share/hunspell/${lang}.aff`], { encoding: 'utf8', maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'ignore'] });
  return [...new Set(text.split('\n').map((line) => line.trim()))].filter((word) => ONE_TOKEN.test(word));
}

function hunspell(lang: string, mode: '-l' | '-a', words: string[]): { out: string; ms: number } {
  const started = performance.now();
  const run = spawnSync('hunspell', ['-d', `/usr/share/hunspell/${lang}`, '-i', 'utf-8', mode], {
    input: words.map((word) => (mode === '-a' ? `^${word}` : word)).join('\n') + '\n',
    encoding: 'utf8',
    maxBuffer: 1 << 28,
  });
  return { out: run.stdout, ms: performance.now() - started };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.95)];

for (const [lang, list] of LANGUAGES) {
  const base = `/usr/share/hunspell/${lang}`;
  const words = evenly(wordsOf(lang, list), WORDS);
  const misspelt = misspell(evenly(words, MISSPELLINGS), random(7)).filter((word) => !words.includes(word));
  const all = [...words, ...misspelt];

  let started = performance.now();
  const affBytes = fs.readFileSync(`${base}.aff`);
  const charset = affCharset(affBytes);
  const speller = new HunspellSpeller(decodeDictionaryText(affBytes, charset), decodeDictionaryText(fs.readFileSync(`${base}.dic`), charset));
  const loadMs = performance.now() - started;

  started = performance.now();
  const ours = all.map((word) => speller.check(word));
  const oursMs = performance.now() - started;

  const load = hunspell(lang, '-l', []).ms;
  const theirs = hunspell(lang, '-l', all);
  const rejected = new Set(theirs.out.split('\n').filter(Boolean));
  const onlyOurs: string[] = [];
  const onlyTheirs: string[] = [];
  all.forEach((word, i) => {
    const reference = !rejected.has(word);
    if (ours[i] && !reference) onlyOurs.push(word);
    if (!ours[i] && reference) onlyTheirs.push(word);
  });
  const agreement = 1 - (onlyOurs.length + onlyTheirs.length) / all.length;

  const sample = evenly(misspelt.filter((word, i) => !ours[words.length + i] && rejected.has(word)), SUGGESTED);
  const reference = hunspell(lang, '-a', sample);
  const firstSuggestions = reference.out
    .split('\n')
    .slice(1)
    .filter((line) => /^[&#]/.test(line))
    .map((line) => (line.startsWith('&') ? line.split(': ')[1]?.split(', ')[0] ?? null : null));
  const latencies: number[] = [];
  let matched = 0;
  let withSuggestion = 0;
  sample.forEach((word, i) => {
    const begun = performance.now();
    const suggestions = speller.suggest(word);
    latencies.push(performance.now() - begun);
    const first = firstSuggestions[i];
    if (first) {
      withSuggestion++;
      if (suggestions.includes(first)) matched++;
    }
  });
  const theirsPerWord = Math.max(0, reference.ms - load) / Math.max(1, sample.length);

  const rate = (count: number, ms: number) => Math.round(count / (ms / 1000));
  console.log(`\n${lang}: ${words.length} words + ${misspelt.length} misspellings`);
  console.log(`  verdicts agree: ${(agreement * 100).toFixed(2)} %`);
  console.log(`    accepted only by us (${onlyOurs.length}): ${onlyOurs.slice(0, 12).join(' ')}`);
  console.log(`    accepted only by hunspell (${onlyTheirs.length}): ${onlyTheirs.slice(0, 12).join(' ')}`);
  console.log(`  hunspell's first suggestion among our six: ${withSuggestion ? ((matched / withSuggestion) * 100).toFixed(1) : '-'} % of ${withSuggestion}`);
  console.log(
    `  words per second: ours ${rate(all.length, oursMs)}, hunspell ${rate(all.length, Math.max(1, theirs.ms - load))} (load ${load.toFixed(0)} ms subtracted): ${(Math.max(1, theirs.ms - load) / oursMs).toFixed(2)}×`,
  );
  console.log(
    `  suggestion latency: median ${median(latencies).toFixed(1)} ms, p95 ${p95(latencies).toFixed(1)} ms; hunspell ${theirsPerWord.toFixed(1)} ms per word`,
  );
  console.log(`  load: ${loadMs.toFixed(0)} ms`);
}

// The statistics summary of a four-year thesis (35,000 hour buckets, 1,500 daily totals, some
// 300 pages) beside one plain-text word count over the same chapters, as a ratio in one run:
// rounds of the two alternate, so a busy moment of the machine falls on both, and the median
// ratio of the rounds is given with its range.
//
// The summary is also made by the version before the single-walk rewrite of the bucket reading
// and the text scan, read from the repository's history, and both must give the same output
// over this thesis and over damaged and clock-change records.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/stats-bench.ts'))"
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Project } from '../web/document/project';
import { countWords, docText } from '../web/document/text';
import { dayKey, hourKey } from '../web/document/writingStats';
import { computeStats } from '../web/voice/stats/computeStats';
import { generatedThesis, timed } from './generated-thesis';

const ROUNDS = 15;
const RUNS = 4;
const HOURS = 35_000;
const DAYS = 1_500;
/** The last commit with the summary as it was first written. */
const REFERENCE_COMMIT = '99e063e';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

function fourYearThesis(): Project {
  const project = generatedThesis();
  const now = new Date();
  const buckets: Project['stats']['buckets'] = {};
  // Hour buckets spread over four years: every hour counted back from now, skipping some.
  for (let i = 0, h = 0; i < HOURS; h++) {
    if (h % 5 === 4) continue;
    const at = new Date(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours() - h);
    buckets[hourKey(at)] = { s: 900 + (h % 7) * 300, a: 40 + (h % 13), r: h % 4 };
    i++;
  }
  const daily: Project['stats']['daily'] = {};
  for (let d = 0; d < DAYS; d++) daily[dayKey(new Date(now.getFullYear(), now.getMonth(), now.getDate() - d))] = 100_000 - d * 60;
  return { ...project, createdAt: now.getTime() - 4 * 365 * 86_400_000, stats: { ...project.stats, buckets, daily } };
}

/** Hand-edited and damaged records, the days the clock changes in Rome, and texts whose lower-casing depends on the language or the neighbours. */
function oddTheses(base: Project): Project[] {
  const chapter = (title: string, text: string) => ({
    id: title, title, numbered: true,
    content: { type: 'doc', content: [{ type: 'paragraph', attrs: { id: `${title}-p` }, content: [{ type: 'text', text }] }] },
  });
  const damaged = Object.assign(Object.create({ '2026-03-03T10': { s: 999 } }), {
    '2026-02-30T10': { s: 100 }, '2026-13-01T05': { s: 100 }, '2026-01-01T24': { s: 100 }, '2026-01-01T5': { s: 100 },
    'abcd-ef-ghT12': { s: 100 }, '0050-01-01T10': { s: 100 }, '2026-01-011T1': { s: 100 }, '2026-01-01 10': { s: 100 },
    '2026-03-29T02': { s: 0.1, a: 1 }, '2026-03-29T03': { s: 0.2, a: 2 }, '2026-10-25T02': { s: 0.3, a: 3 }, '2026-10-25T03': { s: 0.7 },
    '2026-01-05T09': { s: -5, a: '7', r: Number.NaN }, '2026-01-05T10': null, '2026-01-05T11': 5, '2026-01-05T12': [1, 2],
    '2026-01-04T23': { s: 1e-9, a: 0.5 }, '2026-01-06T00': { s: Infinity, a: 4 }, '2099-12-31T23': { s: 60 },
    '2026-01-05T08': { s: 59 }, '2026-01-03T08': { s: 60 }, '2026-01-02T08': { a: 1 },
  }) as Project['stats']['buckets'];
  const daily = { '2026-02-30': 5, '2026-01-01': -3, '2026-01-02': '9', '2026-01-03': 40, '2026-10-25': 60, '2026-03-29': 50, x: 1 } as unknown as Project['stats']['daily'];
  const texts = [
    chapter('Greco', 'ΟΔΟΣ.Α ΟΔΟΣ ΑΣ\u0301Α ἈΘΗΝΑΙ'),
    chapter('Turco', 'İSTANBUL Istanbul DİYARBAKIR ıı I\u0307 li̇'),
    chapter('Misto', 'l’università dell\'Università e\u0301 ca\u0301fe abc123def 漢字かなカナ 𝐀𝐁 😀 l-ordine \uD800 ǅemal ΣΊΣΥΦΟΣ'),
  ];
  const stats = { ...base.stats, buckets: damaged, daily };
  return ['it', 'tr', 'lt', 'el', 'zz-invalid_tag', 'en'].map((primary) => ({
    ...base, meta: { ...base.meta, languages: { primary, secondary: [] } }, chapters: texts, stats,
  }));
}

/** The summary as the reference commit made it, or null where the repository's history is not at hand. */
async function referenceSummary(): Promise<typeof computeStats | null> {
  const file = path.join(root, 'web/voice/stats/computeStats.reference.ts');
  try {
    fs.writeFileSync(file, execFileSync('git', ['-C', root, 'show', `${REFERENCE_COMMIT}:web/voice/stats/computeStats.ts`]));
    return (await import(/* @vite-ignore */ file)).computeStats;
  } catch (error) {
    console.log(`no reference summary (${(error as Error).message.split('\n')[0]})`);
    return null;
  } finally {
    fs.rmSync(file, { force: true });
  }
}

/** Node reads the time zone anew when TZ changes. */
function setZone(zone: string | undefined): void {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
}

function sameOutput(reference: typeof computeStats, projects: readonly Project[]): void {
  for (const project of projects) {
    const [ours, theirs] = [JSON.stringify(computeStats(project)), JSON.stringify(reference(project))];
    if (ours !== theirs) throw new Error(`the summary differs from ${REFERENCE_COMMIT} for «${project.meta.languages.primary}» in ${process.env.TZ ?? 'the local zone'}`);
  }
}

const median = (values: readonly number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values: readonly number[], digits: number, unit: string): string =>
  `median ${median(values).toFixed(digits)}${unit} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;

const project = fourYearThesis();
const reference = await referenceSummary();
if (reference) {
  sameOutput(reference, [project]);
  const localZone = process.env.TZ;
  for (const zone of [localZone, 'Europe/Rome']) {
    setZone(zone);
    sameOutput(reference, oddTheses(project));
  }
  setZone(localZone);
  console.log(`same output as ${REFERENCE_COMMIT} over the bench thesis and the odd records`);
}

let sink = 0;
const wordCountPass = () => {
  for (const chapter of project.chapters) sink += countWords(docText(chapter.content));
};

/** Rounds of the word count pass and the summary in turn: each round's ratio is to the pass beside it. */
function rounds(summarise: typeof computeStats): { baseline: number[]; summary: number[]; ratios: number[] } {
  const baseline: number[] = [], summary: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    baseline.push(timed(RUNS, wordCountPass));
    summary.push(timed(RUNS, () => {
      sink += summarise(project).words;
    }));
  }
  return { baseline, summary, ratios: summary.map((ms, i) => ms / baseline[i]) };
}

// The earlier summary is timed in rounds of its own, so its garbage does not fall on the current one's.
const current = rounds(computeStats);
const earlier = reference ? rounds(reference) : null;
if (sink === 0) throw new Error('empty thesis');

console.log(`hour buckets: ${Object.keys(project.stats.buckets).length}, daily totals: ${Object.keys(project.stats.daily).length}, ${ROUNDS} rounds`);
console.log(`word count pass: ${spread(current.baseline, 1, ' ms')}; statistics summary: ${spread(current.summary, 1, ' ms')}`);
console.log(`ratio: ${spread(current.ratios, 2, '×')} (aim ≤ 2×, and ≤ 150 ms)`);
if (earlier) {
  console.log(`before the rewrite (${REFERENCE_COMMIT}): word count pass ${spread(earlier.baseline, 1, ' ms')}; summary ${spread(earlier.summary, 1, ' ms')}, ratio ${spread(earlier.ratios, 2, '×')}`);
}

// The statistics summary of a four-year thesis (35,000 hour buckets, 1,500 daily totals, some
// 300 pages) beside one plain-text word count over the same chapters, as a ratio in one run.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/stats-bench.ts'))"
import type { Project } from '../web/document/project';
import { countWords, docText } from '../web/document/text';
import { dayKey, hourKey } from '../web/document/writingStats';
import { computeStats } from '../web/voice/stats/computeStats';
import { generatedThesis, timed } from './generated-thesis';

const RUNS = 10;
const HOURS = 35_000;
const DAYS = 1_500;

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

const project = fourYearThesis();
let sink = 0;
const baseline = timed(RUNS, () => {
  for (const chapter of project.chapters) sink += countWords(docText(chapter.content));
});
const summary = timed(RUNS, () => {
  sink += computeStats(project).words;
});
if (sink === 0) throw new Error('empty thesis');

console.log(`hour buckets: ${Object.keys(project.stats.buckets).length}, daily totals: ${Object.keys(project.stats.daily).length}`);
console.log(`word count pass: ${baseline.toFixed(1)} ms; statistics summary: ${summary.toFixed(1)} ms`);
console.log(`ratio: ${(summary / baseline).toFixed(2)}× (aim ≤ 2×, and ≤ 150 ms)`);

// The review log PDF of 1,000 entries in mixed scripts (Cyrillic, Chinese, Arabic, Hebrew,
// narrow spaces in the times) beside one of 1,000 Latin-only entries, in the same run.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/review-log-bench.ts'))"
import { readFileSync } from 'node:fs';
import { createProject } from '../web/document/newProject';
import type { ReviewLogEntry } from '../web/document/project';
import type { LogFontName } from '../web/export/review/logFonts';
import { exportReviewLogPdf } from '../web/export/review/logPdf';

const ENTRIES = 1000;
const RUNS = 3;
const FILES: Record<LogFontName, string> = { regular: 'DejaVuSans.ttf', bold: 'DejaVuSans-Bold.ttf', cjk: 'DroidSansFallbackFull.ttf' };
const fonts = Object.fromEntries(
  Object.entries(FILES).map(([name, file]) => [name, new Uint8Array(readFileSync(new URL(`../web/assets/fonts/${file}`, import.meta.url)))]),
) as Record<LogFontName, Uint8Array>;

const MIXED = [
  'Глава {n} — Методология исследования',
  '第{n}章 研究方法与数据分析 — 王教授',
  'الفصل {n} منهجية البحث وتحليل البيانات',
  'פרק {n} — תוצאות ודיון',
  'Capitolo {n} — Risultati e discussione',
];

function log(texts: readonly string[]): ReviewLogEntry[] {
  return Array.from({ length: ENTRIES }, (_, i) => ({
    at: Date.UTC(2025, 2, 4, 9, 0) + i * 60_000,
    kind: i % 3 === 0 ? 'approved' : 'sent',
    detail: `${texts[i % texts.length].replace('{n}', String(i + 1))} (K7M-2QX-9FD)`,
  }));
}

async function timed(entries: ReviewLogEntry[]): Promise<{ ms: number; bytes: number }> {
  const project = { ...createProject({ title: 'Tesi X', author: 'Rossi' }), reviewLog: entries };
  const options = { loadFont: async (name: LogFontName) => fonts[name], formatTime: (ms: number) => new Date(ms).toLocaleString('en-US') };
  let bytes = 0;
  await exportReviewLogPdf(project, options);
  const start = performance.now();
  for (let run = 0; run < RUNS; run++) bytes = (await exportReviewLogPdf(project, options)).length;
  return { ms: (performance.now() - start) / RUNS, bytes };
}

const latin = await timed(log(['Capitolo {n} — Risultati e discussione']));
const mixed = await timed(log(MIXED));
console.log(`${ENTRIES} entries, mean of ${RUNS} runs after one warm-up`);
console.log(`Latin-only log (baseline): ${latin.ms.toFixed(0)} ms, ${(latin.bytes / 1e6).toFixed(2)} MB`);
console.log(`mixed-script log: ${(mixed.ms / 1000).toFixed(2)} s (aim ≤ 2 s), ${(mixed.bytes / 1e6).toFixed(2)} MB   ratio ${(mixed.ms / latin.ms).toFixed(2)}   (aim ≤ 3)`);

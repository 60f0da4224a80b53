// Words and statistics: writing time, words added and removed per hour and language, exports,
// and the page counts last measured by the print preview.
import type { Chapter, Project, StatsBucket } from '../project';
import { addToStats, countProjectWords, dayKey } from '../writingStats';
import { contentWords } from '../text';
import type { SliceCreator } from './state';

export interface MeasuredPages {
  pages: number;
  words: number;
}

export interface StatsSlice {
  measuredPages: Record<string, MeasuredPages>;

  recordActiveTime(seconds: number): void;
  recordExport(format: string, final: boolean): void;
  recordLangActivity(language: string, add: Partial<StatsBucket>, dailyTotal?: number): void;
  setMeasuredPages(pages: Record<string, MeasuredPages>): void;
}

declare module './state' {
  interface StoreSlices extends StatsSlice {}
}

export const STATS_OF_NEW_THESIS: Pick<StatsSlice, 'measuredPages'> = { measuredPages: {} };

/** Words added or removed by a new chapter document, into the current hour and today's total. */
export function withWordBookkeeping(project: Project, before: Chapter, after: Chapter): Project {
  const diff = contentWords(after.content) - contentWords(before.content);
  if (diff === 0) return project;
  const added = diff > 0 ? { a: diff } : { r: -diff };
  return { ...project, stats: addToStats(project.stats, added, countProjectWords(project.chapters)) };
}

export const createStatsSlice: SliceCreator<StatsSlice> = (set, _get, { mutateProject }) => ({
  measuredPages: {},

  recordActiveTime(seconds) {
    mutateProject(
      (p) => {
        const total = p.stats.daily[dayKey()] === undefined ? countProjectWords(p.chapters) : undefined;
        return { ...p, stats: addToStats(p.stats, { s: seconds }, total) };
      },
      false,
      'ignore',
    );
  },

  recordExport(format, final) {
    mutateProject(
      (p) => {
        const at = Date.now();
        const exports = [...p.stats.exports, { at, format, final }];
        return { ...p, stats: { ...p.stats, exports, finalAt: final ? at : p.stats.finalAt } };
      },
      false,
      'allow',
    );
  },

  recordLangActivity(language, add, dailyTotal) {
    mutateProject(
      (p) => {
        const current = p.stats.byLang[language] ?? { buckets: {}, daily: {} };
        const byLang = { ...p.stats.byLang, [language]: addToStats(current, add, dailyTotal) };
        return { ...p, stats: { ...p.stats, byLang } };
      },
      false,
      'ignore',
    );
  },

  setMeasuredPages(pages) {
    set({ measuredPages: pages });
  },
});

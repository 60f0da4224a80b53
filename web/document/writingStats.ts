// Writing statistics: words per chapter and thesis, and the counters kept per hour and day.
import type { Chapter, LangStats, StatsBucket } from './project';
import { contentWords, countWords } from './text';

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Local date YYYY-MM-DD. */
export function dayKey(date: Date = new Date()): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** Local hour YYYY-MM-DDTHH. */
export function hourKey(date: Date = new Date()): string {
  return `${dayKey(date)}T${pad2(date.getHours())}`;
}

/** Adds the counters to the bucket of the current hour and, when given, sets today's total. */
export function addToStats<T extends LangStats>(stats: T, add: Partial<StatsBucket>, dailyTotal?: number, now = new Date()): T {
  const key = hourKey(now);
  const old = stats.buckets[key] ?? { s: 0, a: 0, r: 0 };
  const bucket = { s: old.s + (add.s ?? 0), a: old.a + (add.a ?? 0), r: old.r + (add.r ?? 0) };
  const next: T = { ...stats, buckets: { ...stats.buckets, [key]: bucket } };
  if (dailyTotal !== undefined) next.daily = { ...stats.daily, [dayKey(now)]: dailyTotal };
  return next;
}

/** Words of the chapter text plus words of the title. */
export function chapterWords(chapter: Pick<Chapter, 'title' | 'content'>): number {
  return contentWords(chapter.content) + countWords(chapter.title);
}

export function countProjectWords(chapters: readonly Chapter[]): number {
  return chapters.reduce((sum, chapter) => sum + chapterWords(chapter), 0);
}

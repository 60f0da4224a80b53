// The figures of the side menu's footer: words and pages, the word goal and the days
// left to the deadline.
import type { Project } from '../document/project';
import { wordsPerPage } from '../document/text';
import { cachedChapterStats } from '../editor/chapterFigures';

const DAY_MS = 86_400_000;

export function thesisTotals(project: Pick<Project, 'chapters' | 'meta'>): { words: number; pages: number } {
  const wpp = wordsPerPage(project.meta.fontSize, project.meta.lineHeight);
  let words = 0;
  let pages = 0;
  for (const chapter of project.chapters) {
    const stats = cachedChapterStats(chapter, wpp);
    words += stats.words;
    pages += stats.pages;
  }
  return { words, pages };
}

/** The share of the goal reached, at most 100; null without a goal. */
export function goalPercent(words: number, goal: number): number | null {
  if (!(goal > 0)) return null;
  return Math.min(100, Math.round((words / goal) * 100));
}

// A deadline "YYYY-MM-DD" is a calendar day where the user is, not a UTC instant.
function localDay(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (match) return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  const parsed = new Date(text);
  return Number.isNaN(parsed.getTime()) ? null : new Date(parsed.getFullYear(), parsed.getMonth(), parsed.getDate());
}

/** Calendar days from today to the deadline (0 on the day itself, negative once past); null without one. */
export function deadlineDays(deadline: string, now: Date = new Date()): number | null {
  const day = deadline ? localDay(deadline) : null;
  if (!day) return null;
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  // Rounded: a day across a daylight-saving change lasts 23 or 25 hours.
  return Math.round((day.getTime() - today.getTime()) / DAY_MS);
}

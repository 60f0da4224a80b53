import type { Chapter } from '../document/project';
import { chapterStats, type ChapterStats } from '../document/text';

// Chapter records are replaced on every change: an unchanged chapter is never counted twice.
const cache = new WeakMap<Chapter, { wpp: number; stats: ChapterStats }>();

/** `chapterStats`, remembered per chapter record. */
export function cachedChapterStats(chapter: Chapter, wpp: number): ChapterStats {
  const hit = cache.get(chapter);
  if (hit && hit.wpp === wpp) return hit.stats;
  const stats = chapterStats(chapter, wpp);
  cache.set(chapter, { wpp, stats });
  return stats;
}

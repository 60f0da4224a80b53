// How many pages each chapter takes in a finished preview: a page counts once for every
// chapter that has an element on it, so a chapter ending mid-page shares that page.
import type { Project } from '../../document/project';
import { chapterStats, wordsPerPage } from '../../document/text';

/** Chapter id → its pages and its words at the thesis's words per page, as the store keeps them. */
export type MeasuredChapters = Record<string, { pages: number; words: number }>;

export function measuredPagesFromPreview(host: ParentNode, project: Project): MeasuredChapters {
  const pages = new Map<string, number>();
  for (const page of host.querySelectorAll('.pagedjs_page')) {
    const ids = new Set<string>();
    for (const element of page.querySelectorAll<HTMLElement>('[data-chapter-id]')) ids.add(element.dataset.chapterId ?? '');
    for (const id of ids) pages.set(id, (pages.get(id) ?? 0) + 1);
  }
  const wpp = wordsPerPage(project.meta.fontSize, project.meta.lineHeight);
  const measured: MeasuredChapters = {};
  for (const chapter of project.chapters) {
    const count = pages.get(chapter.id);
    if (count) measured[chapter.id] = { pages: count, words: chapterStats(chapter, wpp).words };
  }
  return measured;
}

// Whether block ids given to a chapter may be written into the thesis.
import type { Chapter, Project } from '../document/project';
import { isLocked } from '../export/review/review';

/**
 * Not in a frozen thesis, nor in an approved chapter: the ids are part of its fingerprint,
 * which must stay what the supervisor approved.
 */
export function mayStoreIds(project: Project, chapter: Chapter): boolean {
  return !project.frozen && !isLocked(chapter);
}

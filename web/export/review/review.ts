// The supervisor's approvals as the print shop checks them: a chapter's fingerprint and the
// chapters that are not approved, or were changed after their approval.
import { sha256 } from '../../document/digest';
import type { Chapter, Project } from '../../document/project';
import { canonicalJson } from '../../document/translations';

export interface ReviewProblem {
  chapterId: string;
  title: string;
  reason: 'modified' | 'not-approved';
}

/** SHA-256 of the chapter's title and content, which the approval covers. */
export function chapterHash(chapter: Pick<Chapter, 'title' | 'content'>): Promise<string> {
  return sha256(new TextEncoder().encode(canonicalJson({ title: chapter.title, content: chapter.content })));
}

export function isApproved(chapter: Chapter): boolean {
  return chapter.approval?.status === 'approved';
}

export async function isTampered(chapter: Chapter): Promise<boolean> {
  if (!isApproved(chapter) || !chapter.approval) return false;
  return (await chapterHash(chapter)) !== chapter.approval.hash;
}

/** Nothing unless review is required; otherwise each chapter in order that is not ready. */
export async function typographyProblems(project: Project): Promise<ReviewProblem[]> {
  if (!project.meta.reviewRequired) return [];
  const problems: ReviewProblem[] = [];
  for (const chapter of project.chapters) {
    if (!isApproved(chapter)) problems.push({ chapterId: chapter.id, title: chapter.title, reason: 'not-approved' });
    else if (await isTampered(chapter)) problems.push({ chapterId: chapter.id, title: chapter.title, reason: 'modified' });
  }
  return problems;
}

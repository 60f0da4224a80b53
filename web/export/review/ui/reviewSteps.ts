// The review steps the student takes in the open thesis: the log, approving and unlocking a
// chapter, and switching the review on or off. Each step is saved with the thesis at once.
import { FROZEN_WARNING, useAppStore } from '../../../document/store';
import { saveThesis } from '../../../document/thesisFile';
import { translate } from '../../../i18n';
import { chapterHash, sameApprovalCode, type LogKind } from '../review';

const store = () => useAppStore.getState();

/** Appends an entry to the log; allowed while the thesis is frozen. */
export function addLog(kind: LogKind, detail: string): void {
  const { project, setReviewLog } = store();
  if (project) setReviewLog([...(project.reviewLog ?? []), { at: Date.now(), kind, detail }]);
}

// Thesis id and chapter id of the chapters already logged as edited in this session.
const notedEdits = new Set<string>();

/**
 * The first edit of each chapter in a session is logged when the review, used before, was
 * switched off: the supervisor can tell what changed outside the review.
 */
export function noteUnreviewedEdit(chapterId: string): void {
  const { project } = store();
  if (!project || project.meta.reviewRequired) return;
  const used = (project.reviewLog?.length ?? 0) > 0 || project.chapters.some((chapter) => chapter.approval);
  const chapter = project.chapters.find((c) => c.id === chapterId);
  const key = `${project.id}\u0000${chapterId}`;
  if (!used || !chapter || notedEdits.has(key)) return;
  notedEdits.add(key);
  addLog('edited-unreviewed', chapter.title || chapter.id);
}

export function resetUnreviewedEdits(): void {
  notedEdits.clear();
}

/** Null when the chapter is approved and locked, else what is wrong; nothing changes then. */
export async function approveChapter(chapterId: string, code: string, name: string): Promise<string | null> {
  if (store().refuseReviewWhileFrozen()) return translate(FROZEN_WARNING);
  const chapter = store().project?.chapters.find((c) => c.id === chapterId);
  const approval = chapter?.approval;
  if (!chapter || !approval) return translate('Capitolo non inviato per la revisione.');
  if (!sameApprovalCode(code, approval.code)) return translate('Codice di approvazione non corretto.');
  if ((await chapterHash(chapter)) !== approval.hash) {
    return translate('Il capitolo è stato modificato dopo l’invio: invialo di nuovo al relatore.');
  }
  const by = name.trim();
  const recorded = store().recordReviewStep({
    approvals: { [chapterId]: { ...approval, status: 'approved', approvedBy: by, approvedAt: Date.now() } },
    entry: { at: Date.now(), kind: 'approved', detail: `${chapter.title} — ${by}` },
  });
  if (!recorded) return translate(FROZEN_WARNING);
  await saveThesis();
  return null;
}

export async function unlockChapter(chapterId: string): Promise<void> {
  if (store().refuseReviewWhileFrozen()) return;
  const chapter = store().project?.chapters.find((c) => c.id === chapterId);
  if (!chapter?.approval) return;
  store().recordReviewStep({ approvals: { [chapterId]: null }, entry: { at: Date.now(), kind: 'unfrozen', detail: chapter.title } });
  await saveThesis();
}

export async function setReviewRequired(required: boolean): Promise<void> {
  if (!store().project || store().refuseReviewWhileFrozen()) return;
  resetUnreviewedEdits();
  store().recordReviewStep({ reviewRequired: required, entry: { at: Date.now(), kind: required ? 'enabled' : 'disabled', detail: '' } });
  await saveThesis();
}

// Sending chapters to the supervisor: a Word review copy of each, into the review folder or
// through the save dialog, then one recorded step for all of them and the pre-filled mail.
import { reviewFolderPath, saveToReviewFolder } from '../../../document/backup';
import { commitPendingEdits } from '../../../document/commitHook';
import { DOWNLOADED, openExternal, saveFile } from '../../../document/fileAccess';
import type { ChapterApproval, Project } from '../../../document/project';
import { useAppStore } from '../../../document/store';
import { saveThesis } from '../../../document/thesisFile';
import { DOCX_MIME } from '../../docx';
import { approvalCode, chapterHash, reviewFileName, reviewMailUrl, type SentChapter } from '../review';
import { reviewDocx } from '../reviewCopy';

export interface SendResult {
  /** "review-folder" or "downloaded" when files went there, null otherwise. */
  saved: 'review-folder' | 'downloaded' | null;
  folder: string | null;
  /** How many chapters went out; none when every save dialog was cancelled. */
  sent: number;
}

export function openReviewMail(project: Project, items: readonly SentChapter[], folder: string | null): Promise<void> {
  return openExternal(reviewMailUrl(project, items, folder));
}

/**
 * Sends the chapters in the order given. When one fails, those written before it still count
 * as sent: their approvals and log entry are recorded and saved before the error goes on.
 */
export async function sendChapters(ids: readonly string[]): Promise<SendResult> {
  const start = useAppStore.getState();
  if (!start.project || start.refuseReviewWhileFrozen()) return { saved: null, folder: null, sent: 0 };
  commitPendingEdits();
  const project = useAppStore.getState().project!;
  const folder = await reviewFolderPath(project);
  let saved: SendResult['saved'] = folder ? 'review-folder' : null;
  const approvals: Record<string, ChapterApproval> = {};
  const items: SentChapter[] = [];
  try {
    for (const id of ids) {
      const chapter = project.chapters.find((c) => c.id === id);
      if (!chapter) continue;
      const code = approvalCode();
      const hash = await chapterHash(chapter);
      const bytes = await reviewDocx(project, chapter, code);
      const name = reviewFileName(project, chapter, 'docx');
      if (folder) {
        await saveToReviewFolder(project, name, bytes);
      } else {
        const path = await saveFile({ defaultName: name, filters: [{ name: 'Word', extensions: ['docx'] }], data: bytes, mime: DOCX_MIME });
        if (path === null) continue;
        if (path === DOWNLOADED) saved = 'downloaded';
      }
      approvals[id] = { status: 'sent', hash, code, sentAt: Date.now() };
      items.push({ title: chapter.title, code });
    }
  } finally {
    if (items.length > 0) await recordSent(approvals, items);
  }
  if (items.length > 0) await openReviewMail(project, items, folder);
  return { saved, folder, sent: items.length };
}

async function recordSent(approvals: Record<string, ChapterApproval>, items: readonly SentChapter[]): Promise<void> {
  const detail = items.map((item) => `${item.title} (${item.code})`).join('; ');
  useAppStore.getState().recordReviewStep({ approvals, entry: { at: Date.now(), kind: 'sent', detail } });
  await saveThesis();
}

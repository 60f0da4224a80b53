// Above the editor of an approved chapter: why it cannot be edited, and the way to unlock it.
import { askConfirmPassword } from '../../document/lock';
import type { Chapter } from '../../document/project';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { chapterCaption, isApproved } from './review';
import { unlockChapter } from './ui/reviewSteps';
import './review.css';

export function ApprovedBanner({ chapter }: { chapter: Chapter }) {
  const t = useTranslate();
  if (!isApproved(chapter)) return null;
  const by = chapter.approval?.approvedBy;

  const unlock = async () => {
    const project = useAppStore.getState().project;
    if (!project) return;
    const reason = t('Per scongelare il capitolo «{ch}» inserisci la password della tesi. Perderà la filigrana «Approvato» e andrà riapprovato.', {
      ch: chapterCaption(project, chapter),
    });
    if (await askConfirmPassword(reason)) await unlockChapter(chapter.id);
  };

  return (
    <div className="approved-banner" role="status">
      <p>{by ? t('Capitolo approvato da {by}. Il contenuto è bloccato.', { by }) : t('Capitolo approvato. Il contenuto è bloccato.')}</p>
      <button type="button" className="button small" onClick={() => void unlock()}>
        {t('Scongela')}
      </button>
    </div>
  );
}

// The supervisor review: who the supervisor is, whether the thesis needs approvals, each
// chapter's state with its actions, sending the selected chapters and the review log.
import { useEffect, useState } from 'react';
import { saveFile } from '../../document/fileAccess';
import { askConfirmPassword } from '../../document/lock';
import type { Chapter } from '../../document/project';
import { chapterNumbers } from '../../document/numbering';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { Field, Modal } from '../../ui/Modal';
import { chapterCaption, isApproved, isTampered, logKindLabel, reviewLogFileName, reviewStatus, type ReviewStatus } from './review';
import { approveChapter, setReviewRequired, unlockChapter } from './ui/reviewSteps';
import { sendChapters, type SendResult } from './ui/sendChapters';
import './review.css';

type Line = { kind: 'ok' | 'error'; text: string } | null;

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Which approved chapters no longer match their fingerprint; worked out on opening and after each approval. */
function useTamperedChapters(chapters: readonly Chapter[], version: number): Set<string> {
  const [tampered, setTampered] = useState(new Set<string>());
  useEffect(() => {
    let current = true;
    void Promise.all(chapters.map(async (chapter) => ((await isTampered(chapter)) ? chapter.id : null))).then((ids) => {
      if (current) setTampered(new Set(ids.filter((id): id is string => id !== null)));
    });
    return () => {
      current = false;
    };
    // The chapters as they were at opening or at the last approval: later edits do not move the badges.
  }, [version]);
  return tampered;
}

function sendResultText(t: ReturnType<typeof useTranslate>, result: SendResult): string {
  if (result.sent === 0) return t('Nessun capitolo inviato.');
  if (result.saved === 'review-folder') return t('Capitoli esportati nella cartella «Revisione» e e-mail aperta.');
  if (result.saved === 'downloaded') return t('Capitoli scaricati ed e-mail aperta: ricordati di allegarli.');
  return t('E-mail aperta.');
}

export function ReviewDialog() {
  const t = useTranslate();
  const project = useAppStore((s) => s.project);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const updateMeta = useAppStore((s) => s.updateMeta);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const [line, setLine] = useState<Line>(null);
  const [approving, setApproving] = useState<string | null>(null);
  const [code, setCode] = useState('');
  const [approver, setApprover] = useState('');
  const [showLog, setShowLog] = useState(false);
  const [checked, setChecked] = useState(0);
  const tampered = useTamperedChapters(project?.chapters ?? [], checked);

  if (!project) return null;
  const { meta } = project;
  const log = project.reviewLog ?? [];
  const numbers = chapterNumbers(project.chapters);

  const run = async (action: () => Promise<Line>) => {
    setBusy(true);
    setLine(null);
    try {
      setLine(await action());
    } catch (error) {
      setLine({ kind: 'error', text: errorText(error) });
    } finally {
      setBusy(false);
    }
  };

  const switchReview = (required: boolean) =>
    run(async () => {
      const reason = required
        ? t('Attivare il processo di revisione? In fase di Tipografia verrà verificato che tutti i capitoli siano approvati e non modificati.')
        : t('Disattivare il processo di revisione? La Tipografia non farà più verifiche. L’operazione resta registrata.');
      if (await askConfirmPassword(reason)) await setReviewRequired(required);
      return null;
    });

  const unlock = (chapter: Chapter) =>
    run(async () => {
      const reason = t('Per scongelare il capitolo «{ch}» inserisci la password della tesi.', { ch: chapterCaption(project, chapter) });
      if (await askConfirmPassword(reason)) await unlockChapter(chapter.id);
      return null;
    });

  const openApproval = (chapter: Chapter) => {
    const closing = approving === chapter.id;
    setApproving(closing ? null : chapter.id);
    setCode('');
    setApprover(meta.supervisor ?? '');
  };

  const approve = (chapterId: string) =>
    run(async () => {
      const error = await approveChapter(chapterId, code, approver);
      if (error) return { kind: 'error', text: error };
      setApproving(null);
      setCode('');
      setChecked((n) => n + 1);
      return { kind: 'ok', text: t('Capitolo approvato e bloccato.') };
    });

  const send = () => {
    if (!(meta.supervisorEmail ?? '').trim()) {
      setLine({ kind: 'error', text: t('Inserisci prima l’e-mail del relatore qui sotto.') });
      return;
    }
    void run(async () => {
      const result = await sendChapters([...selected]);
      setSelected(new Set());
      return { kind: 'ok', text: sendResultText(t, result) };
    });
  };

  const exportLog = () =>
    run(async () => {
      const { exportReviewLogPdf } = await import('./logPdf');
      const data = await exportReviewLogPdf(project);
      await saveFile({ defaultName: reviewLogFileName(project), filters: [{ name: 'PDF', extensions: ['pdf'] }], data, mime: 'application/pdf' });
      return null;
    });

  const toggle = (id: string) =>
    setSelected((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const badge = (chapter: Chapter, status: ReviewStatus): string => {
    const approval = chapter.approval;
    if (status === 'approved') return approval?.approvedBy ? t('Approvato da {by}', { by: approval.approvedBy }) : t('Approvato');
    if (status === 'modified') return t('Modificato dopo l’approvazione');
    if (status === 'sent') return `${t('Inviato')} · ${approval?.code ?? ''}`;
    return t('Da inviare');
  };

  const footer = (
    <button type="button" className="button primary" onClick={closeDialog}>
      {t('Fatto')}
    </button>
  );

  return (
    <Modal title={t('Revisione del relatore')} onClose={closeDialog} footer={footer} wide>
      <p className="field-hint lead">
        {t('Invia i capitoli al relatore, ricevi l’approvazione e blocca i capitoli approvati con la filigrana «Approvato». L’approvazione è legata a un’impronta del contenuto: se il capitolo cambia, va riapprovato.')}
      </p>
      <div className="field-row">
        <Field label={t('Relatore/Relatrice')}>
          <input type="text" value={meta.supervisor ?? ''} placeholder={t('Prof. …')} onChange={(e) => updateMeta({ supervisor: e.target.value })} />
        </Field>
        <Field label={t('E-mail del relatore')} hint={t('Non viene mai mostrata sulla tesi; serve solo per l’invio.')}>
          <input
            type="email"
            value={meta.supervisorEmail ?? ''}
            placeholder="nome.cognome@universita.it"
            onChange={(e) => updateMeta({ supervisorEmail: e.target.value })}
          />
        </Field>
      </div>
      <label className="checkbox">
        <input type="checkbox" checked={!!meta.reviewRequired} disabled={busy} onChange={(e) => void switchReview(e.target.checked)} />
        <span>{t('Questa tesi richiede l’approvazione dei capitoli dal relatore (verificata alla Tipografia)')}</span>
      </label>

      <h3 className="review-heading">{t('Capitoli')}</h3>
      <ul className="review-chapters">
        {project.chapters.map((chapter) => {
          const status = reviewStatus(chapter, tampered.has(chapter.id));
          const number = numbers.get(chapter.id) ?? 0;
          return (
            <li key={chapter.id}>
              <div className="review-chapter">
                <input
                  type="checkbox"
                  aria-label={chapter.title || t('Senza titolo')}
                  checked={selected.has(chapter.id)}
                  disabled={isApproved(chapter)}
                  onChange={() => toggle(chapter.id)}
                />
                <span className="review-number">{number > 0 ? number : '—'}</span>
                <span className="review-title">{chapter.title || t('Senza titolo')}</span>
                <span className={`review-badge is-${status}`}>{badge(chapter, status)}</span>
                {(status === 'sent' || status === 'modified') && (
                  <button type="button" className="button small" onClick={() => openApproval(chapter)}>
                    {t('Registra approvazione')}
                  </button>
                )}
                {(status === 'approved' || status === 'modified') && (
                  <button type="button" className="button small" disabled={busy} onClick={() => void unlock(chapter)}>
                    {t('Scongela')}
                  </button>
                )}
              </div>
              {approving === chapter.id && (
                <div className="review-approval">
                  <p className="field-hint">{t('Inserisci il codice di approvazione che il relatore ti ha comunicato e il suo nome.')}</p>
                  <div className="button-row">
                    <input type="text" value={code} spellCheck={false} placeholder={t('Codice di approvazione')} onChange={(e) => setCode(e.target.value)} />
                    <input type="text" value={approver} placeholder={t('Nome e cognome del relatore')} onChange={(e) => setApprover(e.target.value)} />
                    <button
                      type="button"
                      className="button primary small"
                      disabled={busy || !code.trim() || !approver.trim()}
                      onClick={() => void approve(chapter.id)}
                    >
                      {t('Approva e blocca')}
                    </button>
                  </div>
                </div>
              )}
            </li>
          );
        })}
      </ul>

      <div className="button-row">
        <button type="button" className="button primary" disabled={busy || selected.size === 0} onClick={send}>
          {t('Invia i capitoli selezionati al relatore')}
        </button>
      </div>
      <p className="field-hint">
        {t('I file vengono messi nella cartella «Revisione» (se hai impostato il backup su cloud) o scaricati, e si apre l’e-mail precompilata.')}
      </p>
      {line && (
        <p className={line.kind === 'error' ? 'form-error' : 'review-ok'} role={line.kind === 'error' ? 'alert' : 'status'}>
          {line.text}
        </p>
      )}

      <div className="button-row">
        <button type="button" className="link-button" onClick={() => setShowLog((shown) => !shown)}>
          {showLog ? t('Nascondi il registro') : t('Mostra il registro ({n})', { n: log.length })}
        </button>
        {log.length > 0 && (
          <button type="button" className="button small" disabled={busy} onClick={() => void exportLog()}>
            {t('Esporta il registro in PDF')}
          </button>
        )}
      </div>
      {showLog &&
        (log.length === 0 ? (
          <p className="field-hint">{t('Nessun evento registrato.')}</p>
        ) : (
          <ul className="review-log">
            {[...log].reverse().map((entry, index) => (
              <li key={`${entry.at}-${index}`}>
                <span className="review-log-time">{new Date(entry.at).toLocaleString()}</span> <strong>{logKindLabel(entry.kind)}</strong>
                {entry.detail && ` — ${entry.detail}`}
              </li>
            ))}
          </ul>
        ))}
    </Modal>
  );
}

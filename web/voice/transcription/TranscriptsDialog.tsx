// The dialog "transcripts": jobs and transcripts on the left, a transcript or the new
// transcription panel on the right.
import { useEffect, useState } from 'react';
import { Plus } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { i18nMark, useTranslate } from '../../i18n';
import { Modal } from '../../ui/Modal';
import { formatClock } from './clock';
import { NewTranscriptionForm } from './NewTranscriptionForm';
import { TranscriptView } from './TranscriptView';
import { cancel, clearFinished, useJobs, type TranscriptionJob } from './ui/jobs';
import './transcripts.css';

const PHASES: Record<string, string> = {
  read: i18nMark('lettura del file'),
  decode: i18nMark('decodifica dell’audio'),
  model: i18nMark('download del modello'),
  upload: i18nMark('caricamento'),
  wait: i18nMark('in attesa'),
};
const OTHER_PHASE = i18nMark('trascrizione');

function JobRow({ job }: { job: TranscriptionJob }) {
  const t = useTranslate();
  const phase = t(PHASES[job.progress.phase] ?? OTHER_PHASE);
  return (
    <li className={`transcription-job ${job.status}`}>
      <span className="job-name">{job.src.name}</span>
      {job.status === 'running' && (
        <>
          <progress max={100} value={Math.round(job.progress.pct)} />
          <span className="hint">{job.progress.detail ? `${phase} · ${job.progress.detail}` : phase}</span>
        </>
      )}
      {job.status === 'queued' && <span className="hint">{t('in coda')}</span>}
      {job.status === 'error' && <span className="warning">{t(job.error ?? '')}</span>}
      {job.status === 'cancelled' && <span className="hint">{t('annullata')}</span>}
      {(job.status === 'running' || job.status === 'queued') && (
        <button type="button" className="link-button" onClick={() => cancel(job.id)}>{t('Annulla')}</button>
      )}
    </li>
  );
}

export function TranscriptsDialog() {
  const t = useTranslate();
  const transcripts = useAppStore((state) => state.project?.transcripts ?? []);
  const openId = useAppStore((state) => state.openTranscriptId);
  const closeDialog = useAppStore((state) => state.closeDialog);
  const jobs = useJobs((state) => state.jobs);
  const [selected, setSelected] = useState<string | null>(openId ?? transcripts[0]?.id ?? null);
  const [creating, setCreating] = useState(transcripts.length === 0);

  const latestDone = jobs.filter((job) => job.status === 'done').at(-1)?.transcriptId;
  useEffect(() => {
    if (!latestDone) return;
    setSelected(latestDone);
    setCreating(false);
  }, [latestDone]);

  const shown = transcripts.find((transcript) => transcript.id === selected) ?? null;
  const unfinished = jobs.filter((job) => job.status !== 'done');
  return (
    <Modal title={t('Sbobinature')} onClose={closeDialog} wide="xl">
      <div className="transcripts-dialog">
        <aside className="transcripts-list">
          <button type="button" className="button primary" onClick={() => setCreating(true)}>
            <Plus size={14} aria-hidden /> {t('Nuova sbobinatura')}
          </button>
          <p className="hint">{t('Le sbobinature non entrano nella tesi: copia i pezzi che ti servono. Alla chiusura puoi aggiungerle come appendici integrali.')}</p>
          {unfinished.length > 0 && (
            <ul className="transcription-jobs">
              {unfinished.map((job) => <JobRow key={job.id} job={job} />)}
            </ul>
          )}
          {jobs.some((job) => job.status === 'error' || job.status === 'cancelled') && (
            <button type="button" className="link-button" onClick={clearFinished}>{t('Togli dalla lista')}</button>
          )}
          <ul className="transcripts">
            {transcripts.map((transcript) => (
              <li key={transcript.id}>
                <button
                  type="button"
                  aria-current={!creating && transcript.id === shown?.id}
                  onClick={() => {
                    setSelected(transcript.id);
                    setCreating(false);
                  }}
                >
                  <strong>{transcript.title}</strong>
                  {transcript.appendix && <span className="tag">{t('Appendice')}</span>}
                  <span className="hint">{`${formatClock(transcript.durationSec)} · ${transcript.engine}`}</span>
                </button>
              </li>
            ))}
          </ul>
        </aside>
        <div className="transcripts-main">
          {creating || !shown
            ? <NewTranscriptionForm onCancel={transcripts.length > 0 ? () => setCreating(false) : undefined} />
            : <TranscriptView key={shown.id} transcript={shown} />}
        </div>
      </div>
    </Modal>
  );
}

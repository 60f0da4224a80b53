// The transcription queue: one job at a time in the background, each finished one becoming a
// transcript of the thesis it was started for. Jobs and their progress live in page memory.
import { create } from 'zustand';
import { newId } from '../../../document/newProject';
import { useAppStore } from '../../../document/store';
import { i18nMark, translate } from '../../../i18n';
import type { AudioSource } from '../audioFiles';
import { transcribeAudio } from '../engines';
import { newTranscript } from '../transcriptText';
import { CANCELLED, type CancelSignal, type TranscriptionProgress } from '../types';

export type JobStatus = 'queued' | 'running' | 'done' | 'error' | 'cancelled';

export interface TranscriptionJob {
  id: string;
  src: AudioSource;
  lang: string;
  engine: string;
  /** The thesis the transcript belongs to. */
  projectId: string;
  status: JobStatus;
  signal: CancelSignal;
  progress: TranscriptionProgress;
  transcriptId?: string;
  error?: string;
}

export const useJobs = create<{ jobs: TranscriptionJob[] }>(() => ({ jobs: [] }));

/** Each transcript's recording for the rest of the session (browser picks have no path). */
export const sessionAudio = new Map<string, AudioSource>();

export const THESIS_CLOSED = i18nMark('La tesi è stata chiusa.');

function patchJob(id: string, patch: Partial<TranscriptionJob>): void {
  useJobs.setState(({ jobs }) => ({ jobs: jobs.map((job) => (job.id === id ? { ...job, ...patch } : job)) }));
}

const withoutExtension = (name: string) => (name.lastIndexOf('.') > 0 ? name.slice(0, name.lastIndexOf('.')) : name);

async function runJob(job: TranscriptionJob): Promise<void> {
  patchJob(job.id, { status: 'running', progress: { phase: 'read', pct: 0 } });
  try {
    const result = await transcribeAudio(job.src, job.lang, job.engine, (progress) => patchJob(job.id, { progress }), job.signal);
    const transcript = newTranscript({
      title: withoutExtension(job.src.name),
      fileName: job.src.name,
      filePath: job.src.path,
      sizeBytes: job.src.size,
      durationSec: result.duration,
      language: result.language,
      engine: result.engine,
      segments: result.segments,
    });
    // The thesis open now may be another one than the job's: the transcript would land in it.
    if (useAppStore.getState().project?.id !== job.projectId) throw new Error(THESIS_CLOSED);
    sessionAudio.set(transcript.id, job.src);
    useAppStore.getState().addTranscript(transcript);
    patchJob(job.id, { status: 'done', transcriptId: transcript.id });
    useAppStore.getState().notify(translate('Sbobinatura pronta: «{title}»', { title: transcript.title }));
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    patchJob(job.id, message === CANCELLED ? { status: 'cancelled' } : { status: 'error', error: message });
  }
}

let running = false;

export async function runTranscriptionQueue(): Promise<void> {
  if (running) return;
  running = true;
  try {
    for (let next = firstQueued(); next; next = firstQueued()) await runJob(next);
  } finally {
    running = false;
  }
}

const firstQueued = () => useJobs.getState().jobs.find((job) => job.status === 'queued');

/** Queues one job per recording for the open thesis and starts the runner. */
export function enqueue(sources: AudioSource[], lang: string, engine: string): void {
  const projectId = useAppStore.getState().project?.id;
  if (!projectId) return;
  const added = sources.map((src): TranscriptionJob => ({
    id: newId(), src, lang, engine, projectId, status: 'queued', signal: { cancelled: false }, progress: { phase: 'read', pct: 0 },
  }));
  useJobs.setState(({ jobs }) => ({ jobs: [...jobs, ...added] }));
  void runTranscriptionQueue();
}

export function cancel(jobId: string): void {
  const job = useJobs.getState().jobs.find((candidate) => candidate.id === jobId);
  if (!job) return;
  job.signal.cancelled = true;
  if (job.status === 'queued') patchJob(jobId, { status: 'cancelled' });
}

export function clearFinished(): void {
  useJobs.setState(({ jobs }) => ({ jobs: jobs.filter((job) => job.status === 'queued' || job.status === 'running') }));
}

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../../../document/newProject';
import { useAppStore } from '../../../document/store';
import type { AudioSource } from '../audioFiles';
import type { TranscriptionResult } from '../types';

const engine = vi.hoisted(() => ({ transcribeAudio: vi.fn() }));
vi.mock('../engines', () => engine);

const { cancel, clearFinished, enqueue, sessionAudio, useJobs } = await import('./jobs');

const source = (name: string): AudioSource => ({ name, path: `/rec/${name}`, size: 42, mime: 'audio/mpeg', bytes: async () => new Uint8Array() });
const result: TranscriptionResult = { segments: [{ start: 0, end: 2, text: 'ciao' }], duration: 2, engine: 'Groq Whisper large-v3-turbo', language: 'it' };
const statuses = () => useJobs.getState().jobs.map((job) => [job.src.name, job.status, job.error ?? null]);

/** An engine call the test ends by hand. */
function heldCall() {
  let finish!: (value: TranscriptionResult) => void;
  let fail!: (error: Error) => void;
  engine.transcribeAudio.mockImplementationOnce(() => new Promise((resolve, reject) => { finish = resolve; fail = reject; }));
  return { finish: (value = result) => finish(value), fail: (message: string) => fail(new Error(message)) };
}

beforeEach(() => {
  useAppStore.getState().load(createProject(), '/tmp/t.scriptor');
  useJobs.setState({ jobs: [] });
  engine.transcribeAudio.mockReset();
  engine.transcribeAudio.mockResolvedValue(result);
});

afterEach(() => sessionAudio.clear());

describe('the transcription queue', () => {
  it('runs one job after another and files each transcript', async () => {
    const first = heldCall();
    enqueue([source('intervista 1.mp3'), source('lezione.ogg')], 'it', 'groq');
    expect(statuses()).toEqual([['intervista 1.mp3', 'running', null], ['lezione.ogg', 'queued', null]]);
    first.finish();
    await vi.waitFor(() => expect(statuses().map(([, status]) => status)).toEqual(['done', 'done']));
    const transcripts = useAppStore.getState().project!.transcripts;
    expect(transcripts.map((t) => [t.title, t.fileName, t.filePath, t.sizeBytes, t.durationSec, t.engine])).toEqual([
      ['intervista 1', 'intervista 1.mp3', '/rec/intervista 1.mp3', 42, 2, 'Groq Whisper large-v3-turbo'],
      ['lezione', 'lezione.ogg', '/rec/lezione.ogg', 42, 2, 'Groq Whisper large-v3-turbo'],
    ]);
    expect(useJobs.getState().jobs[0].transcriptId).toBe(transcripts[0].id);
    expect(sessionAudio.get(transcripts[1].id)?.name).toBe('lezione.ogg');
    expect(useAppStore.getState().toast?.text).toBe('Sbobinatura pronta: «lezione»');
  });

  it('never calls the engine for a job cancelled while queued', async () => {
    const first = heldCall();
    enqueue([source('a.mp3'), source('b.mp3')], 'it', 'groq');
    cancel(useJobs.getState().jobs[1].id);
    first.finish();
    await vi.waitFor(() => expect(statuses()).toEqual([['a.mp3', 'done', null], ['b.mp3', 'cancelled', null]]));
    expect(engine.transcribeAudio).toHaveBeenCalledTimes(1);
  });

  it('tells a cancelled running job from a failed one, and adds nothing for either', async () => {
    const first = heldCall();
    const second = heldCall();
    enqueue([source('a.mp3'), source('b.mp3')], 'it', 'groq');
    cancel(useJobs.getState().jobs[0].id);
    expect(engine.transcribeAudio.mock.calls[0][4]).toEqual({ cancelled: true });
    first.fail('cancelled');
    await vi.waitFor(() => expect(engine.transcribeAudio).toHaveBeenCalledTimes(2));
    second.fail('HTTP 500: boom');
    await vi.waitFor(() => expect(statuses()).toEqual([['a.mp3', 'cancelled', null], ['b.mp3', 'error', 'HTTP 500: boom']]));
    expect(useAppStore.getState().project!.transcripts).toEqual([]);
    clearFinished();
    expect(statuses()).toEqual([]);
  });

  it.each([
    ['closed', () => useAppStore.getState().close()],
    ['replaced by another', () => useAppStore.getState().load(createProject(), '/tmp/other.scriptor')],
  ])('fails a job whose thesis was %s meanwhile', async (_name, change) => {
    const first = heldCall();
    enqueue([source('a.mp3')], 'it', 'groq');
    change();
    first.finish();
    await vi.waitFor(() => expect(statuses()).toEqual([['a.mp3', 'error', 'La tesi è stata chiusa.']]));
    expect(useAppStore.getState().project?.transcripts ?? []).toEqual([]);
  });

  it('keeps queued and running jobs when clearing', async () => {
    const first = heldCall();
    enqueue([source('a.mp3'), source('b.mp3'), source('c.mp3')], 'it', 'groq');
    cancel(useJobs.getState().jobs[2].id);
    clearFinished();
    expect(statuses()).toEqual([['a.mp3', 'running', null], ['b.mp3', 'queued', null]]);
    first.finish();
    await vi.waitFor(() => expect(statuses()).toEqual([['a.mp3', 'done', null], ['b.mp3', 'done', null]]));
  });
});

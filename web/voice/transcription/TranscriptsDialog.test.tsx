// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { Editor } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createProject } from '../../document/newProject';
import type { DocNode } from '../../document/project';
import { DEFAULT_APP_SETTINGS, useAppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { setActiveEditor } from '../../editor/activeEditor';
import { TranscriptsDialog } from './TranscriptsDialog';
import { newTranscript } from './transcriptText';
import { useJobs, type TranscriptionJob } from './ui/jobs';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);

beforeEach(() => {
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, transcribeEngine: 'groq' }, loaded: true });
  useAppStore.getState().load(createProject(), '/tmp/t.scriptor');
  useJobs.setState({ jobs: [] });
  window.__SCRIPTOR__ = { invoke: async () => null, listen: async () => () => undefined };
});

afterEach(() => {
  act(() => root.render(null));
  setActiveEditor(null);
});

const render = () => act(() => root.render(<TranscriptsDialog />));
const button = (label: string) => [...container.querySelectorAll('button')].find((b) => b.textContent?.trim() === label) as HTMLButtonElement | undefined;

function job(patch: Partial<TranscriptionJob>): TranscriptionJob {
  return {
    id: Math.random().toString(36), src: { name: 'lezione.ogg', size: 1, mime: 'audio/ogg', bytes: async () => new Uint8Array() },
    lang: 'it', engine: 'groq', projectId: useAppStore.getState().project!.id, status: 'queued', signal: { cancelled: false },
    progress: { phase: 'read', pct: 0 }, ...patch,
  };
}

describe('the transcripts dialog', () => {
  it('opens on the new transcription and holds the start back until the key is there', () => {
    render();
    expect(container.textContent).toContain('Trascrivi uno o più file audio');
    expect(container.textContent).toContain('Serve una chiave Groq (gratuita)');
    expect(button('Scegli i file e trascrivi')?.disabled).toBe(true);
    act(() => useAppSettings.setState({ settings: { ...useAppSettings.getState().settings, groqKey: 'gsk_1' } }));
    expect(button('Scegli i file e trascrivi')?.disabled).toBe(false);
  });

  it('lists unfinished jobs with their phase and offers to clear the failed ones', () => {
    useJobs.setState({ jobs: [
      job({ status: 'running', progress: { phase: 'model', pct: 15.4, detail: '12 / 80 MB' } }),
      job({ status: 'error', error: 'La tesi è stata chiusa.' }),
      job({ status: 'done', transcriptId: 'x' }),
    ] });
    render();
    const rows = [...container.querySelectorAll('.transcription-job')].map((row) => row.textContent);
    expect(rows).toEqual(['lezione.oggdownload del modello · 12 / 80 MBAnnulla', 'lezione.oggLa tesi è stata chiusa.']);
    expect(container.querySelector('progress')?.getAttribute('value')).toBe('15');
    act(() => button('Togli dalla lista')!.click());
    expect(useJobs.getState().jobs.map((j) => j.status)).toEqual(['running']);
  });

  it('quotes a selection into the chapter with the title and the minute of its paragraph', () => {
    const transcript = newTranscript({
      title: 'Intervista', fileName: 'i.mp3', sizeBytes: 1, durationSec: 130, language: 'it', engine: 'Deepgram',
      segments: [{ start: 65, end: 70, text: 'Prima risposta.', speaker: 'A' }, { start: 71, end: 80, text: 'Seconda.', speaker: 'B' }],
    });
    useAppStore.getState().addTranscript(transcript);
    const chapter = new Editor({ extensions: [StarterKit], content: '<p>Testo</p>' });
    setActiveEditor(chapter);
    render();
    expect(container.textContent).toContain('Deepgram');
    const editor = (container.querySelector('.transcript-text') as HTMLElement & { editor: Editor }).editor;
    act(() => {
      editor.commands.setTextSelection({ from: 1, to: editor.state.doc.content.size - 1 });
    });
    act(() => button('Inserisci la selezione nella tesi')!.click());
    const quote = (chapter.getJSON() as DocNode).content!.find((node) => node.type === 'blockquote')!;
    expect(quote.content!.map((p) => p.content?.map((run) => run.text).join(''))).toEqual([
      'Voce A: Prima risposta.', 'Voce B: Seconda.', '(Intervista, 01:05)',
    ]);
    expect(useAppStore.getState().toast?.text).toBe('Brano inserito nella tesi al cursore.');
    chapter.destroy();
  });
});

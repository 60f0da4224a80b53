// @vitest-environment jsdom
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../../../document/newProject';
import type { DocNode } from '../../../document/project';
import { useAppStore } from '../../../document/store';
import { setActiveEditor } from '../../../editor/activeEditor';
import { schemaExtensions } from '../../../editor/schema';
import { startLoopbackServer, type FakeReply, type LoopbackServer } from '../../../language/testing/loopbackServer';
import { useTestSettings } from '../../../language/testing/settings';
import { speechServiceAnswer } from '../../../tests/browser/speechServiceFake.mjs';
import type { FrameOptions } from '../../capture/frames';
import { SAMPLE_RATE } from '../../transcription/pcm';
import { TRANSCRIPTION_ENDPOINTS } from '../../transcription/endpoints';
import { useReadAloud } from '../../reading/ui/readAloudStore';
import { startDictation, stopDictation, toggleDictation } from './dictation';
import { useDictation } from './dictationStore';

// The microphone: the test hands segments to dictation as the capture would.
let captureOptions: FrameOptions | null = null;
const stopCapture = vi.fn(async () => new Float32Array(0));
vi.mock('../../capture/microphone', () => ({
  captureMicrophone: vi.fn(async (options: FrameOptions) => {
    captureOptions = options;
    return { frames: [], flush: () => undefined, stop: stopCapture };
  }),
}));

/** A segment of the given length, which the fake recognises by its length. */
const segment = (seconds: number) => new Float32Array(Math.round(seconds * SAMPLE_RATE)).fill(0.1);
const speak = (seconds: number) => captureOptions!.onSegment!(segment(seconds));

const HEARD: Record<number, string> = {
  1: 'La tesi studia le città.',
  2: 'Le conclusioni arrivano alla fine. Nuovo paragrafo.',
  3: 'Grazie per la visione.',
  4: 'Secondo capitolo.',
};
const original = { ...TRANSCRIPTION_ENDPOINTS };
let server: LoopbackServer;
let delays: Record<number, number> = {};
let failing: number | null = null;
let editor: Editor;

function openThesis(frozen = false) {
  const project = createProject({ title: 'Tesi' });
  const doc = (text: string): DocNode => ({ type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] });
  project.chapters = [{ ...newChapter('Uno'), content: doc('Inizio.') }, { ...newChapter('Due'), content: doc('Altro.') }];
  useAppStore.getState().load(frozen ? { ...project, frozen: { at: 1, salt: 's', pinHash: 'h' } } : project, null);
  editor = new Editor({ extensions: schemaExtensions, content: doc('Inizio.') });
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.atEnd(editor.state.doc)));
  setActiveEditor(editor);
}

const paragraphs = () => editor.state.doc.children.map((block) => block.textContent);
const settled = () => vi.waitFor(() => expect(useDictation.getState().busy).toBe(0));

beforeEach(async () => {
  server = await startLoopbackServer(async (request): Promise<FakeReply> => {
    const answer = speechServiceAnswer(request, HEARD);
    const seconds = Object.keys(HEARD).map(Number).find((s) => (answer.json as { text?: string }).text === HEARD[s]) ?? 0;
    await new Promise((resolve) => setTimeout(resolve, delays[seconds] ?? 0));
    if (failing === seconds) return { status: 500, body: 'server error' };
    return { status: answer.status, json: answer.json };
  });
  TRANSCRIPTION_ENDPOINTS.groq = server.url;
  delays = {};
  failing = null;
  captureOptions = null;
  useTestSettings({ groqKey: 'test-key' });
  useDictation.setState({ active: false, error: null, busy: 0 });
});

afterEach(async () => {
  stopDictation();
  setActiveEditor(null);
  editor?.destroy();
  useAppStore.getState().close();
  Object.assign(TRANSCRIPTION_ENDPOINTS, original);
  await server.close();
});

describe('dictation through a Whisper service', () => {
  it('inserts segments in the order spoken, even when the later one is recognised first, and after the stop', async () => {
    openThesis();
    await startDictation();
    expect(useDictation.getState()).toMatchObject({ active: true, engine: 'groq', busy: 0 });
    delays = { 1: 300 };
    speak(1);
    speak(2);
    stopDictation();
    expect(stopCapture).toHaveBeenCalled();
    await settled();
    expect(paragraphs()).toEqual(['Inizio. La tesi studia le città. Le conclusioni arrivano alla fine.', '']);
    const prompts = server.requests.map((r) => /name="prompt"\r\n\r\n([^\r]*)/.exec(r.body)?.[1]);
    expect(prompts[0]).toBe('Inizio.');
  });

  it('drops an invented phrase, and goes on after a failed segment', async () => {
    openThesis();
    await startDictation();
    failing = 1;
    speak(1);
    speak(3);
    speak(4);
    await settled();
    expect(useDictation.getState()).toMatchObject({ active: true, error: 'HTTP 500: server error' });
    expect(paragraphs()).toEqual(['Inizio. Secondo capitolo.']);
  });

  it('puts a segment spoken before a chapter switch at the end of its own chapter', async () => {
    openThesis();
    await startDictation();
    delays = { 4: 200 };
    speak(4);
    const [first, second] = useAppStore.getState().project!.chapters;
    useAppStore.getState().selectChapter(second.id);
    await settled();
    const stored = useAppStore.getState().project!.chapters;
    expect(stored[0].content.content!.map((b) => b.content?.[0]?.text)).toEqual(['Inizio.', 'Secondo capitolo.']);
    expect(stored[1].id).toBe(second.id);
    expect(paragraphs()).toEqual(['Inizio.']);
    expect(first.id).toBe(stored[0].id);
  });

  it('stops reading aloud when it starts, and toggles off', async () => {
    openThesis();
    useReadAloud.setState({ active: true, scope: 'chapter' });
    toggleDictation();
    await vi.waitFor(() => expect(useDictation.getState().active).toBe(true));
    expect(useReadAloud.getState().active).toBe(false);
    toggleDictation();
    expect(useDictation.getState()).toMatchObject({ active: false, level: 0, interim: '' });
  });
});

describe('dictation that cannot start', () => {
  it.each([
    ['no recognition engine', {}, false, 'Per dettare serve il riconoscimento della voce: collega Groq (gratuito) in Impostazioni → Voce'],
    ['an unknown engine setting with no key', { sttEngine: 'whisper-9' }, false, 'Per dettare serve il riconoscimento della voce: collega Groq (gratuito) in Impostazioni → Voce'],
    ['a frozen thesis', { groqKey: 'test-key' }, true, 'La tesi è congelata per la tipografia: non si può dettare'],
  ])('%s', async (_, settings, frozen, error) => {
    useTestSettings(settings);
    openThesis(frozen);
    await startDictation();
    expect(useDictation.getState()).toMatchObject({ active: false, error });
    expect(captureOptions).toBeNull();
  });
});

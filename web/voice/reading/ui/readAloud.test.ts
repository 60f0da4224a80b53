// @vitest-environment jsdom
import { Editor, type JSONContent } from '@tiptap/core';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../../../document/newProject';
import type { DocNode } from '../../../document/project';
import { useAppStore } from '../../../document/store';
import { setActiveEditor } from '../../../editor/activeEditor';
import { schemaExtensions } from '../../../editor/schema';
import { useTestSettings } from '../../../language/testing/settings';
import { NO_SYSTEM_VOICE } from '../../speech/speak';
import { collectSentences } from './collectSentences';
import { ReadAloudExtension, readingHighlight } from './readAloudHighlight';
import { useReadAloud } from './readAloudStore';
import { skipSentence, startReadAloud, stopReadAloud, toggleReadAloudPause } from './readAloud';

/** The web view's speech: utterances wait until the test ends them, as real speech takes its time. */
class FakeSynthesis {
  spoken: string[] = [];
  pending: SpeechSynthesisUtterance[] = [];
  paused = false;
  constructor(private voices: Partial<SpeechSynthesisVoice>[]) {}
  getVoices = () => this.voices;
  addEventListener = () => undefined;
  removeEventListener = () => undefined;
  speak = (utterance: SpeechSynthesisUtterance) => {
    this.spoken.push(utterance.text);
    this.pending.push(utterance);
  };
  pause = () => (this.paused = true);
  resume = () => (this.paused = false);
  cancel = () => this.pending.splice(0).forEach((u) => u.onerror?.({ error: 'canceled' } as SpeechSynthesisErrorEvent));
  /** Ends the utterance being spoken. */
  finish = () => this.pending.shift()?.onend?.({} as SpeechSynthesisEvent);
}

class FakeUtterance {
  voice: SpeechSynthesisVoice | null = null;
  lang = '';
  rate = 1;
  pitch = 1;
  onend: ((event: SpeechSynthesisEvent) => void) | null = null;
  onerror: ((event: SpeechSynthesisErrorEvent) => void) | null = null;
  constructor(public text: string) {}
}

const ITALIAN = [{ name: 'Alice', lang: 'it-IT', voiceURI: '', localService: false }];
let synthesis: FakeSynthesis;
let editor: Editor;

const text = (value: string): JSONContent => ({ type: 'text', text: value });
const para = (value: string): JSONContent => ({ type: 'paragraph', content: [text(value)] });
const figure: JSONContent = { type: 'figure', attrs: { src: 'data:image/png;base64,AA==', caption: '' } };

function openThesis(...chapters: JSONContent[][]) {
  const project = createProject({ title: 'Tesi' });
  project.chapters = chapters.map((content, i) => ({ ...newChapter(['Uno', 'Due', 'Tre'][i]), content: { type: 'doc', content } as DocNode }));
  useAppStore.getState().load(project, null);
  editor = new Editor({ extensions: [...schemaExtensions, ReadAloudExtension], content: { type: 'doc', content: chapters[0] } });
  setActiveEditor(editor);
}

/** Lets the reading loop reach its next utterance. */
const settle = () => vi.advanceTimersByTimeAsync(0);
const highlighted = () => {
  const range = readingHighlight(editor);
  return range && editor.state.doc.textBetween(range.from, range.to).trim();
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame'] });
  synthesis = new FakeSynthesis(ITALIAN);
  vi.stubGlobal('speechSynthesis', synthesis);
  vi.stubGlobal('SpeechSynthesisUtterance', FakeUtterance);
  useTestSettings({});
  stopReadAloud();
});

afterEach(() => {
  stopReadAloud();
  setActiveEditor(null);
  editor.destroy();
  useAppStore.getState().close();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('collectSentences', () => {
  it('gives each sentence its document range, within a selection only what is selected', () => {
    openThesis([para('Prima frase.  Seconda   frase.'), para('…'), para('Terza frase.')]);
    const all = collectSentences(editor, 'it');
    expect(all.map((s) => s.text)).toEqual(['Prima frase.', 'Seconda frase.', 'Terza frase.']);
    // A sentence's range runs to its following white space.
    expect(all.map((s) => editor.state.doc.textBetween(s.from, s.to))).toEqual(['Prima frase.  ', 'Seconda   frase.', 'Terza frase.']);
    const inside = collectSentences(editor, 'it', { from: 7, to: 41 });
    expect(inside.map((s) => s.text)).toEqual(['frase.', 'Seconda frase.', 'Terza']);
  });
});

describe('reading aloud', () => {
  it('reads the chapter after its intro, highlighting sentence after sentence, and Ferma clears it', async () => {
    openThesis([para('Prima frase. Seconda frase. Terza frase.')]);
    void startReadAloud('chapter');
    await settle();
    expect(synthesis.spoken).toEqual(['Capitolo 1. Uno.']);
    expect(highlighted()).toBeNull();
    synthesis.finish();
    await settle();
    expect([highlighted(), useReadAloud.getState().index, useReadAloud.getState().total]).toEqual(['Prima frase.', 1, 4]);
    synthesis.finish();
    await settle();
    expect(highlighted()).toBe('Seconda frase.');
    stopReadAloud();
    await settle();
    expect(highlighted()).toBeNull();
    expect(useReadAloud.getState()).toMatchObject({ active: false, scope: null, error: null });
    expect(synthesis.spoken).toHaveLength(3);
  });

  it('goes back a sentence, restarts the first, and ends when skipping past the last', async () => {
    openThesis([para('Uno. Due.')]);
    void startReadAloud('selection');
    await settle();
    skipSentence(-1);
    await settle();
    synthesis.finish();
    await settle();
    skipSentence(-1);
    await settle();
    skipSentence(1);
    await settle();
    skipSentence(1);
    await settle();
    expect(synthesis.spoken).toEqual(['Uno.', 'Uno.', 'Due.', 'Uno.', 'Due.']);
    expect(useReadAloud.getState().active).toBe(false);
  });

  it('pauses and resumes the speech, and a skip while paused resumes it', async () => {
    openThesis([para('Uno. Due.')]);
    void startReadAloud('chapter');
    await settle();
    toggleReadAloudPause();
    expect([synthesis.paused, useReadAloud.getState().paused]).toEqual([true, true]);
    skipSentence(1);
    await settle();
    expect([synthesis.paused, useReadAloud.getState().paused, synthesis.spoken.at(-1)]).toEqual([false, false, 'Uno.']);
  });

  it.each([
    ['a selection holding only an image', [para('Testo.'), figure], 'Non c’è testo da leggere'],
  ])('%s gives an error', async (_, content, error) => {
    openThesis(content);
    editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, 8)));
    await startReadAloud('selection');
    expect(useReadAloud.getState()).toMatchObject({ active: false, error });
    expect(synthesis.spoken).toEqual([]);
  });

  it('reads only the selection, without an intro', async () => {
    openThesis([para('Uno. Due. Tre.')]);
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, 6, 10)));
    void startReadAloud('selection');
    await settle();
    synthesis.finish();
    await settle();
    expect(synthesis.spoken).toEqual(['Due.']);
    expect(useReadAloud.getState().active).toBe(false);
  });

  it('keeps the error of a language without system voices', async () => {
    synthesis = new FakeSynthesis([{ name: 'kal', lang: 'en-US', voiceURI: '', localService: false }]);
    vi.stubGlobal('speechSynthesis', synthesis);
    openThesis([para('Uno.')]);
    await startReadAloud('chapter');
    expect(useReadAloud.getState()).toMatchObject({ active: false, error: NO_SYSTEM_VOICE });
  });

  it('stops when another chapter is opened during a chapter reading', async () => {
    openThesis([para('Uno. Due.')], [para('Altro.')]);
    void startReadAloud('chapter');
    await settle();
    useAppStore.getState().selectChapter(useAppStore.getState().project!.chapters[1].id);
    synthesis.finish();
    await settle();
    expect(useReadAloud.getState().active).toBe(false);
    expect(synthesis.spoken).toEqual(['Capitolo 1. Uno.']);
  });

  it('ends a thesis reading cleanly when the next chapter was deleted meanwhile', async () => {
    openThesis([para('Uno.')], [para('Due.')]);
    void startReadAloud('thesis');
    await settle();
    useAppStore.getState().removeChapter(useAppStore.getState().project!.chapters[1].id);
    synthesis.finish();
    await settle();
    synthesis.finish();
    await vi.advanceTimersByTimeAsync(1000);
    expect(useReadAloud.getState()).toMatchObject({ active: false, error: null });
    expect(synthesis.spoken).toEqual(['Capitolo 1. Uno.', 'Uno.']);
  });
});

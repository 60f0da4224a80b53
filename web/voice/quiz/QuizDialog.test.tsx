// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocNode } from '../../document/project';
import { createProject, newChapter } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { startLoopbackServer, type FakeReply, type LoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { QuizDialog } from './QuizDialog';

// The microphone stops at the recorder: an answer of the words and frames a test sets.
const microphone = vi.hoisted(() => ({ engine: null as string | null, transcript: '', speech: true }));
vi.mock('../capture/recognition', async (original) => ({ ...(await original<object>()), dictationEngine: () => microphone.engine }));
vi.mock('../delivery/recorder', async () => {
  const { framesOf, sentence, silence } = await import('../delivery/testing/frameLists');
  return {
    recordSpokenAnswer: async () => ({
      cancel: async () => {},
      stop: async () => ({ transcript: microphone.transcript, frames: microphone.speech ? framesOf(silence(1), sentence(4), silence(1)) : framesOf(silence(3)), seconds: 6 }),
    }),
  };
});

// Reading aloud stops at the speech module: each call is one text spoken, or cancelled.
const spoken = vi.hoisted(() => [] as { text: string; cancelled: boolean }[]);
vi.mock('../speech/speak', () => ({
  speak: (text: string) => {
    const entry = { text, cancelled: false };
    spoken.push(entry);
    return { done: Promise.resolve(), pause: () => {}, resume: () => {}, cancel: () => { entry.cancelled = true; } };
  },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const para = (text: string): DocNode => ({ type: 'paragraph', content: [{ type: 'text', text }] });
const LONG = 'La ricerca analizza le trasformazioni economiche della regione nel secondo dopoguerra con fonti inedite e censimenti.';
const completion = (content: unknown): FakeReply => ({ json: { choices: [{ message: { content: JSON.stringify(content) } }] } });
const QUESTIONS = { questions: [{ question: 'Qual è la tesi?', points: ['la tesi'], chapter: 'Primo' }, { question: 'Quale metodo?', points: [], chapter: 'Primo' }] };

let server: LoopbackServer;
let releaseGrade: () => void = () => {};
let host: HTMLDivElement;
let root: Root;

beforeAll(async () => {
  server = await startLoopbackServer((request) => {
    const system = request.json<{ messages: { content: string }[] }>().messages[0].content;
    if (!system.includes('fair but demanding')) return completion(QUESTIONS);
    return new Promise((resolve) => {
      releaseGrade = () => resolve(completion({ score: '7.5', verdict: 'Chiara ma incompleta.', good: ['tesi'], missing: ['fonti'], tip: 'Cita i censimenti.' }));
    });
  });
});
afterAll(async () => {
  await server.close();
});

function open(content: DocNode[], extra: DocNode[] = []) {
  const project = createProject({ title: 'La città' });
  const chapters = [
    { ...newChapter('Primo', true), id: 'c1', content: { type: 'doc', content } },
    { ...newChapter('Secondo', true), id: 'c2', content: { type: 'doc', content: extra } },
  ];
  useAppStore.getState().load({ ...project, chapters }, '/tmp/t.scriptor');
  useAppStore.setState({ dialog: 'quiz', currentChapterId: 'c2' });
  act(() => root.render(<QuizDialog />));
}

const button = (label: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement;
const text = () => document.body.textContent ?? '';
function type(value: string) {
  const area = document.querySelector('textarea')!;
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(area, value);
    area.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const until = (check: () => void) => vi.waitFor(check, { timeout: 4000 });

beforeEach(() => {
  // The plain-browser path: the page's own fetch to the loopback examiner.
  if (!window.fetch) window.fetch = globalThis.fetch;
  useTestSettings({ openaiBaseUrl: `${server.url}/v1`, openaiModel: 'esaminatore', assistantAi: 'openai' });
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  useAppStore.getState().close();
  server.requests.length = 0;
  spoken.length = 0;
  Object.assign(microphone, { engine: null, transcript: '', speech: true });
});

describe('quiz dialog', () => {
  it('grades a written answer and shows the score and verdict', async () => {
    open([para(LONG), para(LONG)]);
    await act(async () => button('Fammi le domande').click());
    await until(() => expect(text()).toContain('Domanda 1 di 2'));
    expect(text()).toContain('Qual è la tesi?');
    expect(button('Valuta la risposta').disabled).toBe(true);
    type('La tesi studia la regione.');
    act(() => button('Valuta la risposta').click());
    expect(text()).toContain('Punti di una buona risposta');
    await until(() => expect(server.requests).toHaveLength(2));
    await act(async () => releaseGrade());
    await until(() => expect(text()).toContain('7.5/10 · Chiara ma incompleta.'));
    expect(text()).toContain('Cita i censimenti.');
    act(() => button('Domanda successiva').click());
    act(() => button('Salta').click());
    expect(text()).toContain('7.5/10 · media di 1 risposte valutate');
    expect(text()).toContain('saltata');
  });

  it('drops a grade that arrives after "Nuove domande"', async () => {
    open([para(LONG), para(LONG)]);
    await act(async () => button('Fammi le domande').click());
    await until(() => expect(text()).toContain('Domanda 1 di 2'));
    type('Risposta.');
    act(() => button('Valuta la risposta').click());
    await until(() => expect(server.requests).toHaveLength(2));
    act(() => button('Domanda successiva').click());
    act(() => button('Salta').click());
    act(() => button('Nuove domande').click());
    await act(async () => button('Fammi le domande').click());
    await until(() => expect(text()).toContain('Domanda 1 di 2'));
    await act(async () => releaseGrade());
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(text()).not.toContain('7.5/10');
    expect(document.querySelector('textarea')).not.toBeNull();
  });

  it('without AI confirms the answer and shows the passage to compare', async () => {
    useTestSettings({ assistantAi: 'off' });
    open([para(LONG), para(LONG)]);
    expect(text()).toContain('Senza un servizio di IA');
    await act(async () => button('Fammi le domande').click());
    await until(() => expect(text()).toContain('Domanda 1 di'));
    type('Una risposta.');
    act(() => button('Conferma').click());
    expect(text()).toContain('Confronta con quello che hai scritto');
    expect(server.requests).toHaveLength(0);
  });

  it.each([
    ['paragraphs under 8 words', [para('Troppo breve per una domanda vera.'), para('Anche questa frase è breve.')], 'all'],
    ['the open chapter holding no text', [para(LONG), para(LONG)], 'current'],
  ])('cannot start with %s', (_, content, scope) => {
    open(content);
    const select = document.querySelector('select') as HTMLSelectElement;
    act(() => {
      select.value = scope;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(text()).toContain('Non c’è ancora abbastanza testo per farti delle domande');
    expect(button('Fammi le domande').disabled).toBe(true);
  });

  it('reads each new question aloud, repeats it on request and stops reading when moving on or closing', async () => {
    open([para(LONG), para(LONG)]);
    await act(async () => button('Fammi le domande').click());
    await until(() => expect(text()).toContain('Domanda 1 di 2'));
    // Reading starts from an effect after the question shows, so it may come a task later.
    await until(() => expect(spoken).toEqual([{ text: 'Qual è la tesi?', cancelled: false }]));
    act(() => button('Ripeti la domanda').click());
    act(() => button('Salta').click());
    expect(spoken).toEqual([
      { text: 'Qual è la tesi?', cancelled: true },
      { text: 'Qual è la tesi?', cancelled: true },
      { text: 'Quale metodo?', cancelled: false },
    ]);
    act(() => root.unmount());
    expect(spoken.at(-1)!.cancelled).toBe(true);
    root = createRoot(host);
  });

  it('reads nothing with "Leggi le domande ad alta voce" off', async () => {
    open([para(LONG), para(LONG)]);
    const reading = [...document.querySelectorAll('label')].find((label) => label.textContent === 'Leggi le domande ad alta voce')!.querySelector('input')!;
    act(() => reading.click());
    await act(async () => button('Fammi le domande').click());
    await until(() => expect(text()).toContain('Domanda 1 di 2'));
    act(() => button('Salta').click());
    expect(spoken).toEqual([]);
  });

  it('grades a spoken answer with its delivery and shows its uncertainty at the end', async () => {
    Object.assign(microphone, { engine: 'groq', transcript: 'La tesi, ecco, studia forse la regione nel dopoguerra.' });
    open([para(LONG), para(LONG)]);
    await act(async () => button('Fammi le domande').click());
    await until(() => expect(text()).toContain('Domanda 1 di 2'));
    expect(document.querySelector('textarea')).toBeNull();
    await act(async () => button('Rispondi').click());
    expect(button('Salta').disabled).toBe(true);
    await act(async () => button('Ho finito di rispondere').click());
    await until(() => expect(text()).toContain('La tesi, ecco, studia forse la regione nel dopoguerra.'));
    await until(() => expect(server.requests).toHaveLength(2));
    expect(server.requests[1].json<{ messages: { content: string }[] }>().messages[1].content).toContain('transcribed from speech');
    expect(document.querySelector('.quiz-result [role="meter"]')).not.toBeNull();
    await act(async () => releaseGrade());
    await until(() => expect(text()).toContain('7.5/10 · Chiara ma incompleta.'));
    act(() => button('Domanda successiva').click());
    act(() => button('Salta').click());
    expect(text()).toMatch(/7\.5\/10 · Incertezza: \d+\/100/);
  });

  it('asks again when the microphone heard nothing', async () => {
    Object.assign(microphone, { engine: 'groq', speech: false });
    open([para(LONG), para(LONG)]);
    await act(async () => button('Fammi le domande').click());
    await until(() => expect(text()).toContain('Domanda 1 di 2'));
    await act(async () => button('Rispondi').click());
    await act(async () => button('Ho finito di rispondere').click());
    await until(() => expect(text()).toContain('Non ho sentito nessuna voce: controlla il microfono scelto nelle impostazioni del sistema.'));
    expect(button('Rispondi')).toBeDefined();
    expect(server.requests).toHaveLength(1);
  });
});

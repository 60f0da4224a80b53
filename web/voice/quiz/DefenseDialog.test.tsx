// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { startLoopbackServer, type LoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { DefenseDialog } from './DefenseDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The microphone stops at the recorder: a talk of the words a test sets, and when it was stopped.
const talk = vi.hoisted(() => ({ transcript: '', speech: true, stops: 0 }));
vi.mock('../delivery/recorder', async () => {
  const { framesOf, sentence, silence } = await import('../delivery/testing/frameLists');
  return {
    recordSpokenAnswer: async () => ({
      cancel: async () => {},
      stop: async () => {
        talk.stops++;
        return { transcript: talk.transcript, frames: talk.speech ? framesOf(silence(1), sentence(6), silence(1)) : framesOf(silence(4)), seconds: 8 };
      },
    }),
  };
});

const COACH = { summary: 'Chiaro, a tratti esitante.', strengths: ['struttura'], improvements: [], content: ['manca il metodo'], uncertain: [{ quote: 'forse', why: 'esita sulle fonti' }] };
const words = (n: number) => Array.from({ length: n }, (_, i) => `parola${i}`).join(' ');

let server: LoopbackServer;
let host: HTMLDivElement;
let root: Root;

beforeAll(async () => {
  server = await startLoopbackServer(() => ({ json: { choices: [{ message: { content: JSON.stringify(COACH) } }] } }));
});
afterAll(async () => {
  await server.close();
});
beforeEach(() => {
  if (!window.fetch) window.fetch = globalThis.fetch;
  useTestSettings({ openaiBaseUrl: `${server.url}/v1`, openaiModel: 'allenatore', assistantAi: 'openai' });
  const project = createProject({ title: 'La città' });
  const chapter = { ...newChapter('Primo', true), content: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: words(40) }] }] } };
  useAppStore.getState().load({ ...project, chapters: [chapter] }, '/tmp/t.scriptor');
  useAppStore.setState({ dialog: 'defense' });
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  act(() => root.render(<DefenseDialog />));
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  useAppStore.getState().close();
  server.requests.length = 0;
  Object.assign(talk, { transcript: '', speech: true, stops: 0 });
  vi.useRealTimers();
});

const button = (label: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === label) as HTMLButtonElement;
const text = () => document.body.textContent ?? '';
const until = (check: () => void) => vi.waitFor(check, { timeout: 4000 });

describe('defence rehearsal', () => {
  it('stops a 3-minute talk by itself at 3:00', async () => {
    vi.useFakeTimers();
    talk.transcript = words(20);
    const select = document.querySelector('select') as HTMLSelectElement;
    act(() => {
      select.value = '3';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await act(async () => button('Comincia a parlare').click());
    await act(async () => vi.advanceTimersByTime(179_000));
    expect(text()).toContain('2:59 / 3:00');
    expect(talk.stops).toBe(0);
    await act(async () => vi.advanceTimersByTime(1_000));
    expect(talk.stops).toBe(1);
  });

  it('gives a 20-word talk the delivery report and asks the coach nothing', async () => {
    talk.transcript = words(20);
    await act(async () => button('Comincia a parlare').click());
    await act(async () => button('Ho finito').click());
    await until(() => expect(document.querySelector('[role="meter"]')).not.toBeNull());
    expect(text()).toContain('Trascrizione');
    expect(server.requests).toHaveLength(0);
  });

  it('has the coach judge a longer talk against the thesis', async () => {
    talk.transcript = words(30);
    await act(async () => button('Comincia a parlare').click());
    await act(async () => button('Ho finito').click());
    await until(() => expect(text()).toContain('Giudizio sul discorso'));
    expect(text()).toContain('Chiaro, a tratti esitante.');
    expect(text()).toContain('«forse» — esita sulle fonti');
    expect(text()).not.toContain('Da migliorare');
    expect(server.requests).toHaveLength(1);
  });

  it('goes back to the setup when it heard nothing', async () => {
    talk.speech = false;
    await act(async () => button('Comincia a parlare').click());
    await act(async () => button('Ho finito').click());
    await until(() => expect(text()).toContain('Non ho sentito nessuna voce'));
    expect(button('Comincia a parlare')).toBeDefined();
  });
});

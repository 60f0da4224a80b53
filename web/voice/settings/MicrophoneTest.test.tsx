// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startLoopbackServer, type LoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { speechServiceAnswer } from '../../tests/browser/speechServiceFake.mjs';
import type { AudioFrame } from '../capture/frames';
import { SAMPLE_RATE } from '../transcription/pcm';
import { TRANSCRIPTION_ENDPOINTS } from '../transcription/endpoints';
import { MICROPHONE_TEST_MS, MicrophoneTest } from './MicrophoneTest';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The microphone hears what the test says: frames with or without speech, or a failure to open.
let heard: { frames: AudioFrame[]; failure?: string };
vi.mock('../capture/microphone', () => ({
  hasMicrophone: () => true,
  captureMicrophone: vi.fn(async () => {
    if (heard.failure) throw new Error(heard.failure);
    return { frames: heard.frames, flush: () => undefined, stop: async () => new Float32Array(2 * SAMPLE_RATE).fill(0.1) };
  }),
}));

const frame = (speech: boolean): AudioFrame => ({ t: 0, db: speech ? -20 : -90, f0: null, speech });
const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const original = { ...TRANSCRIPTION_ENDPOINTS };
let server: LoopbackServer;

beforeEach(async () => {
  server = await startLoopbackServer((request) => speechServiceAnswer(request, { 2: 'Il microfono funziona bene.' }));
  TRANSCRIPTION_ENDPOINTS.groq = server.url;
  act(() => root.render(<MicrophoneTest />));
});

afterEach(async () => {
  act(() => root.render(null));
  vi.useRealTimers();
  Object.assign(TRANSCRIPTION_ENDPOINTS, original);
  await server.close();
});

async function runTest(): Promise<string | null> {
  vi.useFakeTimers({ toFake: ['setTimeout'] });
  await act(async () => container.querySelector('button')!.click());
  await act(async () => {
    await vi.advanceTimersByTimeAsync(MICROPHONE_TEST_MS);
  });
  vi.useRealTimers();
  await vi.waitFor(() => expect(container.querySelector('.voice-test-result')).not.toBeNull());
  return container.querySelector('.voice-test-result')!.textContent;
}

describe('the microphone test', () => {
  it.each([
    ['silence', [frame(false)], { groqKey: 'test-key' }, 'Non ho sentito nessuna voce: controlla il microfono scelto nelle impostazioni del sistema.'],
    ['speech without a recognition key', [frame(false), frame(true)], {}, 'Il microfono funziona.'],
    ['speech with a Groq key', [frame(true)], { groqKey: 'test-key' }, 'Il microfono funziona. Ho capito: «Il microfono funziona bene.»'],
    ['speech with a key the service refuses', [frame(true)], { groqKey: 'wrong' }, 'Chiave per il riconoscimento della voce non valida'],
  ])('%s', async (_, frames, settings, shown) => {
    heard = { frames };
    useTestSettings(settings);
    expect(await runTest()).toBe(shown);
  });

  it('shows why the microphone could not be opened, and can be run again', async () => {
    heard = { frames: [], failure: 'Nessun microfono trovato' };
    useTestSettings({});
    await act(async () => container.querySelector('button')!.click());
    await vi.waitFor(() => expect(container.querySelector('.voice-test-result')?.textContent).toBe('Nessun microfono trovato'));
    expect(container.querySelector('button')!.disabled).toBe(false);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useTestSettings } from '../../language/testing/settings';
import { NO_SYSTEM_VOICE, speak, speakSample } from './speak';

interface SpokenUtterance {
  text: string;
  voice: { name: string } | null;
  lang: string;
  rate: number;
  pitch: number;
  onend: (() => void) | null;
  onerror: ((event: { error: string }) => void) | null;
}

let spoken: SpokenUtterance[];
const voices = [
  { name: 'Luca', lang: 'it-IT', voiceURI: '', localService: false, default: false },
  { name: 'Alice', lang: 'it-IT', voiceURI: '', localService: false, default: false },
];

beforeEach(() => {
  spoken = [];
  vi.stubGlobal('speechSynthesis', {
    getVoices: () => voices,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
    speak: (utterance: SpokenUtterance) => spoken.push(utterance),
    cancel: () => undefined,
    pause: () => undefined,
    resume: () => undefined,
  });
  vi.stubGlobal('SpeechSynthesisUtterance', class {
    voice = null;
    lang = '';
    rate = 1;
    pitch = 1;
    onend = null;
    onerror = null;
    constructor(public text: string) {}
  });
});

afterEach(() => vi.unstubAllGlobals());

const started = () => vi.waitFor(() => expect(spoken.length).toBeGreaterThan(0));

describe('speaking with a system voice', () => {
  it('speaks with the chosen voice, its language, and the rate and pitch within their ranges', async () => {
    useTestSettings({ ttsGender: 'female', ttsRate: 5, ttsPitch: 0.2 });
    const handle = speakSample('it');
    await started();
    expect(spoken[0]).toMatchObject({ text: 'Buongiorno. Questa è la voce che leggerà la tua tesi.', voice: { name: 'Alice' }, lang: 'it-IT', rate: 1.8, pitch: 0.6 });
    spoken[0].onend!();
    await expect(handle.done).resolves.toBeUndefined();
  });

  it.each([
    ['interrupted', undefined],
    ['canceled', undefined],
    ['synthesis-failed', 'synthesis-failed'],
  ])('an utterance error %s settles as %s', async (code, failure) => {
    useTestSettings({});
    const handle = speak('Ciao.', 'it');
    await started();
    spoken[0].onerror!({ error: code });
    if (failure) await expect(handle.done).rejects.toThrow(failure);
    else await expect(handle.done).resolves.toBeUndefined();
  });

  it('settles at once when cancelled, even if the web view never reports it', async () => {
    useTestSettings({});
    const handle = speak('Ciao.', 'it');
    await started();
    handle.cancel();
    await expect(handle.done).resolves.toBeUndefined();
  });

  it.each([
    ['a language without voices', () => speak('Hallo.', 'de'), NO_SYSTEM_VOICE],
    ['no speech synthesis at all', () => (vi.stubGlobal('speechSynthesis', undefined), speak('Ciao.', 'it')), 'Questo sistema non ha voci per la lettura: scegli OpenAI in Impostazioni → Voce'],
  ])('fails for %s', async (_, start, message) => {
    useTestSettings({});
    await expect(start().done).rejects.toThrow(message);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installProxyShell } from '../../language/testing/fakeShell';
import { startLoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { TRANSCRIPTION_ENDPOINTS } from '../transcription/endpoints';
import { clearSpeechCache, prefetchSpeech } from './openaiSpeech';
import { NO_SYSTEM_VOICE, speak, speakSample } from './speak';
import { openaiSpeechReply } from './testing/openaiSpeechFake';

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

describe('speaking with an OpenAI voice', () => {
  /** The page's audio player: it plays when told, and the test ends or breaks the playback. */
  class FakePlayer {
    static made: FakePlayer[] = [];
    playing = false;
    onended: (() => void) | null = null;
    onerror: (() => void) | null = null;
    constructor(public src: string) {
      FakePlayer.made.push(this);
    }
    play = async () => {
      this.playing = true;
    };
    pause = () => {
      this.playing = false;
    };
  }

  const original = { ...TRANSCRIPTION_ENDPOINTS };
  let close: () => Promise<void>;
  let requests: () => number;

  beforeEach(async () => {
    const server = await startLoopbackServer((request) => openaiSpeechReply(request));
    TRANSCRIPTION_ENDPOINTS.openai = server.url;
    close = server.close;
    requests = () => server.requests.length;
    installProxyShell();
    vi.stubGlobal('Audio', FakePlayer);
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:voce', revokeObjectURL: () => undefined }));
    FakePlayer.made = [];
    clearSpeechCache();
    useTestSettings({ ttsEngine: 'openai', openaiAudioKey: 'sk-test' });
  });

  afterEach(async () => {
    Object.assign(TRANSCRIPTION_ENDPOINTS, original);
    await close();
  });

  const player = () => vi.waitFor(() => FakePlayer.made[0] ?? Promise.reject(new Error('no player yet')));

  it('plays the prefetched audio without asking again, and settles when it ends', async () => {
    prefetchSpeech('Ciao.', 'it');
    const handle = speak('Ciao.', 'it');
    const audio = await player();
    expect([audio.src, audio.playing, requests()]).toEqual(['blob:voce', true, 1]);
    audio.onended!();
    await expect(handle.done).resolves.toBeUndefined();
  });

  it('keeps audio that arrives while paused waiting for the resume', async () => {
    const handle = speak('Ciao.', 'it');
    handle.pause();
    const audio = await player();
    expect(audio.playing).toBe(false);
    handle.resume();
    expect(audio.playing).toBe(true);
    handle.cancel();
    await expect(handle.done).resolves.toBeUndefined();
  });

  it('fails with its message when the audio cannot be played', async () => {
    const handle = speak('Ciao.', 'it');
    (await player()).onerror!();
    await expect(handle.done).rejects.toThrow('Impossibile riprodurre l’audio');
  });

  it('settles without playing when cancelled during the request', async () => {
    const handle = speak('Ciao.', 'it');
    handle.cancel();
    await expect(handle.done).resolves.toBeUndefined();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(FakePlayer.made).toEqual([]);
  });
});

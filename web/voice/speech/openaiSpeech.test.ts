import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installProxyShell } from '../../language/testing/fakeShell';
import { startLoopbackServer, type FakeReply, type FakeRequest, type LoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { TRANSCRIPTION_ENDPOINTS } from '../transcription/endpoints';
import { clearSpeechCache, openaiSpeech, prefetchSpeech, SPEECH_CACHE_SIZE, takePrefetchedSpeech } from './openaiSpeech';
import { openaiSpeechReply } from './testing/openaiSpeechFake';

const original = { ...TRANSCRIPTION_ENDPOINTS };
let server: LoopbackServer;
let reply: (request: FakeRequest) => FakeReply;
const never = { cancelled: false };

beforeEach(async () => {
  reply = (request) => openaiSpeechReply(request);
  server = await startLoopbackServer((request) => reply(request));
  TRANSCRIPTION_ENDPOINTS.openai = server.url;
  installProxyShell();
  clearSpeechCache();
});

afterEach(async () => {
  Object.assign(TRANSCRIPTION_ENDPOINTS, original);
  await server.close();
});

describe('openaiSpeech', () => {
  it('asks for MP3 in the chosen voice at the stored speed, and answers the audio with its type', async () => {
    useTestSettings({ openaiAudioKey: 'sk-test', ttsOpenaiVoice: 'ash', ttsRate: 1.4 });
    const audio = await openaiSpeech('Buongiorno.', 'it', never);
    expect(audio.type).toBe('audio/wav');
    expect(audio.size).toBeGreaterThan(44);
    expect(server.requests[0].json()).toEqual({
      model: 'gpt-4o-mini-tts', voice: 'ash', input: 'Buongiorno.', response_format: 'mp3', speed: 1.4,
      instructions: 'Read aloud in it with natural, clear academic diction, as a thesis is read to its author.',
    });
  });

  it.each([
    ['no key', {}, 'Manca la chiave OpenAI per la voce: inseriscila in Impostazioni → Voce'],
    ['a wrong key', { openaiAudioKey: 'sk-wrong' }, /^OpenAI: HTTP 401 \{"error"/],
  ])('fails with %s', async (_, patch, message) => {
    useTestSettings(patch);
    await expect(openaiSpeech('Ciao.', 'it', never)).rejects.toThrow(message);
  });

  it('cuts the answer of a failed request to 160 characters', async () => {
    useTestSettings({ openaiAudioKey: 'sk-test' });
    reply = () => ({ status: 500, body: 'x'.repeat(400) });
    await expect(openaiSpeech('Ciao.', 'it', never)).rejects.toThrow(new Error(`OpenAI: HTTP 500 ${'x'.repeat(160)}`));
  });

  it('fails with "cancelled" when the signal was set meanwhile', async () => {
    useTestSettings({ openaiAudioKey: 'sk-test' });
    const signal = { cancelled: false };
    const pending = openaiSpeech('Ciao.', 'it', signal);
    signal.cancelled = true;
    await expect(pending).rejects.toThrow('cancelled');
  });
});

describe('prefetchSpeech', () => {
  it('keeps one entry per language and text, at most six, and nothing for system voices', async () => {
    useTestSettings({ openaiAudioKey: 'sk-test', ttsEngine: 'system' });
    prefetchSpeech('Ciao.', 'it');
    expect(takePrefetchedSpeech('Ciao.', 'it')).toBeNull();

    useTestSettings({ openaiAudioKey: 'sk-test', ttsEngine: 'openai' });
    prefetchSpeech('Hallo.', 'de');
    prefetchSpeech('Hallo.', 'de');
    expect(takePrefetchedSpeech('Hallo.', 'en')).toBeNull();
    await expect(takePrefetchedSpeech('Hallo.', 'de')).resolves.toBeInstanceOf(Blob);
    expect(takePrefetchedSpeech('Hallo.', 'de')).toBeNull();

    for (let i = 0; i <= SPEECH_CACHE_SIZE; i++) prefetchSpeech(`Frase ${i}.`, 'it');
    expect(takePrefetchedSpeech('Frase 0.', 'it')).toBeNull();
    await expect(takePrefetchedSpeech(`Frase ${SPEECH_CACHE_SIZE}.`, 'it')).resolves.toBeInstanceOf(Blob);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(server.requests.map((r) => r.json<{ input: string }>().input)).toContain('Frase 6.');
  });

  it('drops a failed request from the cache', async () => {
    useTestSettings({ openaiAudioKey: 'sk-test', ttsEngine: 'openai' });
    reply = () => ({ status: 503, body: 'busy' });
    prefetchSpeech('Ciao.', 'it');
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(takePrefetchedSpeech('Ciao.', 'it')).toBeNull();
  });
});

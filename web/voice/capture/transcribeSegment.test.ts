import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { installProxyShell } from '../../language/testing/fakeShell';
import { startLoopbackServer, type FakeReply, type FakeRequest, type LoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { speechServiceAnswer } from '../../tests/browser/speechServiceFake.mjs';
import { TRANSCRIPTION_ENDPOINTS } from '../transcription/endpoints';
import { SAMPLE_RATE } from '../transcription/pcm';
import { parseMultipart } from '../transcription/testing/multipartFields';
import { transcribeSegment } from './transcribeSegment';

const TEXTS = { 1: 'Una frase.', 3: 'La tesi studia le città italiane.' };
const original = { ...TRANSCRIPTION_ENDPOINTS };
let server: LoopbackServer;
let reply: (request: FakeRequest) => FakeReply;
const asService = (request: FakeRequest): FakeReply => speechServiceAnswer(request, TEXTS, 'k');

beforeAll(async () => {
  server = await startLoopbackServer((request) => reply(request));
  TRANSCRIPTION_ENDPOINTS.groq = server.url;
  TRANSCRIPTION_ENDPOINTS.openai = server.url;
});

afterAll(async () => {
  Object.assign(TRANSCRIPTION_ENDPOINTS, original);
  await server.close();
});

afterEach(() => {
  vi.unstubAllGlobals();
  server.requests.length = 0;
});

const seconds = (s: number) => new Float32Array(s * SAMPLE_RATE).fill(0.01);

describe('transcribeSegment', () => {
  it.each([
    ['groq', { groqKey: 'k' }, '/openai/v1/audio/transcriptions', 'whisper-large-v3-turbo'],
    ['openai', { openaiAudioKey: 'k' }, '/v1/audio/transcriptions', 'gpt-4o-mini-transcribe'],
  ] as const)('sends a segment to %s and answers its text', async (engine, settings, path, model) => {
    useTestSettings(settings);
    installProxyShell();
    reply = asService;
    expect(await transcribeSegment(seconds(3), 'it-IT', 'x'.repeat(700) + 'fine', engine)).toBe('La tesi studia le città italiane.');
    const [request] = server.requests;
    expect(request.path).toBe(path);
    const form = parseMultipart(String(request.headers['content-type']), request.body);
    expect(form.fields).toEqual([['model', model], ['language', 'it'], ['response_format', 'json'], ['temperature', '0'], ['prompt', 'x'.repeat(596) + 'fine']]);
    expect([form.fileName, form.fileType]).toEqual(['voce.wav', 'audio/wav']);
  });

  it('takes the engine of the settings, Groq when none is ready, and sends no empty prompt', async () => {
    useTestSettings({ sttEngine: 'openai', openaiAudioKey: 'k' });
    installProxyShell();
    reply = asService;
    expect(await transcribeSegment(seconds(1), 'en')).toBe('Una frase.');
    expect(server.requests[0].path).toBe('/v1/audio/transcriptions');
    expect(parseMultipart(String(server.requests[0].headers['content-type']), server.requests[0].body).fields.map(([name]) => name)).not.toContain('prompt');
    useTestSettings({ sttEngine: 'openai' });
    await expect(transcribeSegment(seconds(1), 'en')).rejects.toThrow('Serve una chiave per il riconoscimento della voce: Groq è gratuito (Impostazioni → Voce)');
    expect(server.requests).toHaveLength(1);
  });

  it.each([
    [{ status: 401, body: '{}' }, 'Chiave per il riconoscimento della voce non valida'],
    [{ status: 403, body: '{}' }, 'Chiave per il riconoscimento della voce non valida'],
    [{ status: 429, body: '{}' }, 'Troppe richieste al servizio di trascrizione: attendi un minuto'],
    [{ status: 500, body: 'x'.repeat(300) }, `HTTP 500: ${'x'.repeat(160)}`],
    [{ status: 200, body: 'not json' }, ''],
    [{ status: 200, json: { segments: [] } }, ''],
    [{ status: 200, json: { text: 42 } }, ''],
    [{ status: 200, json: { text: '  Ciao.  ' } }, 'Ciao.'],
  ])('an answer %o gives %s, without a retry', async (answer, outcome) => {
    useTestSettings({ groqKey: 'k' });
    installProxyShell();
    reply = () => answer;
    const result = transcribeSegment(seconds(1), 'it');
    if (answer.status === 200) await expect(result).resolves.toBe(outcome);
    else await expect(result).rejects.toThrow(outcome);
    expect(server.requests).toHaveLength(1);
  });
});

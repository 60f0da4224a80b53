import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installProxyShell } from '../../language/testing/fakeShell';
import { startLoopbackServer, type FakeReply, type FakeRequest, type LoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { sourceFromPath, type AudioSource } from './audioFiles';
import { TRANSCRIPTION_ENDPOINTS } from './endpoints';
import { engineReady, transcribeAudio } from './engines';
import { groqKey, openaiAudioKey } from './keys';
import { multipartBody } from './multipart';
import { SAMPLE_RATE } from './pcm';
import { parseMultipart } from './testing/multipartFields';
import type { TranscriptionProgress } from './types';
import { transcribeWithWhisperService, type WhisperServiceJob } from './whisperService';

const original = { ...TRANSCRIPTION_ENDPOINTS };
let server: LoopbackServer;
let reply: (request: FakeRequest) => FakeReply;

beforeEach(async () => {
  server = await startLoopbackServer((request) => reply(request));
  for (const key of Object.keys(TRANSCRIPTION_ENDPOINTS) as (keyof typeof TRANSCRIPTION_ENDPOINTS)[]) TRANSCRIPTION_ENDPOINTS[key] = server.url;
  installProxyShell();
});

afterEach(async () => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  Object.assign(TRANSCRIPTION_ENDPOINTS, original);
  await server.close();
});

function memorySource(name: string, bytes = new Uint8Array([1, 2, 3])): AudioSource {
  return { ...sourceFromPath(`/tmp/${name}`, name), bytes: async () => bytes };
}

const never = { cancelled: false };
const fieldsOf = (request: FakeRequest) => parseMultipart(String(request.headers['content-type']), request.body);

/** Runs a promise to its end while fake timers skip every wait. */
async function settled<T>(promise: Promise<T>): Promise<T> {
  let done = false;
  const result = promise.finally(() => { done = true; });
  result.catch(() => undefined);
  while (!done) {
    // Requests to the fakes travel for real: each step waits a turn of the event loop for them,
    // so the fetch's own timers (faked too) are not run past their limits while an answer is on its way.
    await new Promise((resolve) => setImmediate(resolve));
    await vi.advanceTimersByTimeAsync(1000);
  }
  return result;
}

describe('keys and readiness', () => {
  it.each([
    [{ groqKey: ' g ' }, 'g', ''],
    [{ openaiKey: ' k ', openaiBaseUrl: 'https://api.groq.com/openai/v1' }, 'k', ''],
    [{ openaiKey: 'k', openaiBaseUrl: 'https://api.openai.com/v1' }, '', 'k'],
    [{ openaiKey: 'k', openaiAudioKey: ' a ', openaiBaseUrl: 'https://api.openai.com/v1' }, '', 'a'],
    [{ openaiKey: 'k', openaiBaseUrl: 'https://example.org/v1' }, '', ''],
  ])('%o gives the Groq key "%s" and the OpenAI key "%s"', (settings, groq, openai) => {
    useTestSettings(settings);
    expect([groqKey(), openaiAudioKey()]).toEqual([groq, openai]);
  });

  it.each([
    ['groq', {}, /^Serve una chiave Groq \(gratuita\): https:\/\/console\.groq\.com\/keys → API Keys\.$/],
    ['openai', {}, /^Serve una chiave OpenAI\.$/],
    ['assemblyai', { assemblyaiKey: '  ' }, /^Serve una chiave AssemblyAI/],
    ['deepgram', {}, /^Serve una chiave Deepgram/],
    ['server', { sttServerUrl: 'localhost:8080' }, /^Indica l’indirizzo del server \(es\. http:\/\/127\.0\.0\.1:\d+\/v1\)\.$/],
    ['server', { sttServerUrl: ' http://127.0.0.1:8080/v1' }, null],
    ['whisper-local', {}, null],
    ['groq', { groqKey: 'g' }, null],
  ])('%s with %o', (engine, settings, message) => {
    useTestSettings(settings);
    const ready = engineReady(engine);
    if (message === null) expect(ready).toBeNull();
    else expect(ready).toMatch(message);
  });
});

describe('multipart bodies', () => {
  it('puts the fields in order and keeps the file name from breaking the header', () => {
    const body = multipartBody([['model', 'm'], ['prompt', 'ciao']], { name: 'a"b\r\nX-Evil: 1\u0007.wav', type: 'audio/wav', bytes: new Uint8Array([0xff, 0]) });
    const boundary = /boundary=(----scriptor[0-9a-z]+)$/.exec(body.contentType)?.[1];
    expect(boundary).toBeDefined();
    const text = new TextDecoder('latin1').decode(body.bytes);
    expect(text.startsWith(`--${boundary}\r\nContent-Disposition: form-data; name="model"\r\n\r\nm\r\n`)).toBe(true);
    expect(text).toContain('name="file"; filename="abX-Evil: 1.wav"\r\nContent-Type: audio/wav\r\n\r\n\u00ff\u0000\r\n');
    expect(text.endsWith(`--${boundary}--\r\n`)).toBe(true);
    expect(parseMultipart(body.contentType, text).fields).toEqual([['model', 'm'], ['prompt', 'ciao']]);
  });
});

function whisperJob(patch: Partial<WhisperServiceJob>): WhisperServiceJob {
  return { service: 'groq', pcm: null, bytes: new Uint8Array(4), name: 'a.ogg', mime: 'audio/ogg', language: 'auto', onProgress: () => undefined, signal: never, ...patch };
}

describe('Whisper-style services', () => {
  it('sends 600 s pieces with the previous piece\'s text as prompt, and offsets the second piece', async () => {
    useTestSettings({ groqKey: 'gk' });
    const firstText = `${'parole '.repeat(80)}fine del primo pezzo`;
    let call = 0;
    reply = () => (call++ === 0
      ? { json: { text: firstText, segments: [{ start: 1, end: 4, text: ' uno ' }, { start: 4, end: 5, text: '  ' }] } }
      : { json: { text: 'due' } });
    const pcm = new Float32Array(720 * SAMPLE_RATE).fill(0.3);
    pcm.fill(0, 590 * SAMPLE_RATE, 590 * SAMPLE_RATE + 4000);
    const result = await transcribeWithWhisperService(whisperJob({ pcm, language: 'pt-BR' }));
    expect(server.requests.map((r) => [r.method, r.path, r.headers.authorization])).toEqual([
      ['POST', '/openai/v1/audio/transcriptions', 'Bearer gk'], ['POST', '/openai/v1/audio/transcriptions', 'Bearer gk'],
    ]);
    const [first, second] = server.requests.map(fieldsOf);
    expect(first.fields).toEqual([
      ['model', 'whisper-large-v3-turbo'], ['response_format', 'verbose_json'], ['temperature', '0'],
      ['timestamp_granularities[]', 'segment'], ['language', 'pt'],
    ]);
    expect([first.fileName, first.fileType]).toEqual(['audio.wav', 'audio/wav']);
    expect(second.fields.at(-1)).toEqual(['prompt', firstText.slice(-400)]);
    // A piece answered with text only ends where its audio ends, not 600 s later.
    expect(result.segments).toEqual([{ start: 1, end: 4, text: 'uno' }, { start: 590.125, end: 720, text: 'due' }]);
    expect([result.duration, result.engine, result.language]).toEqual([720, 'Groq Whisper large-v3-turbo', 'pt-BR']);
  });

  it.each([
    ['http://HOST/v1/', '/v1/audio/transcriptions'],
    ['  http://HOST/v1  ', '/v1/audio/transcriptions'],
  ])('a server at %s is posted at %s', async (address, path) => {
    useTestSettings({ sttServerUrl: address.replace('http://HOST', server.url), sttServerModel: ' small ', sttServerKey: '' });
    reply = () => ({ json: { text: 'ciao', duration: 3.5 } });
    const result = await transcribeAudio(memorySource('nota.xyz'), 'auto', 'server', () => undefined, never);
    expect([server.requests[0].path, server.requests[0].headers.authorization]).toEqual([path, undefined]);
    const sent = fieldsOf(server.requests[0]);
    expect([sent.fields[0], sent.fileName, sent.fileType]).toEqual([['model', 'small'], 'nota.xyz', 'application/octet-stream']);
    expect(result).toEqual({ segments: [{ start: 0, end: 3.5, text: 'ciao' }], duration: 3.5, engine: 'Whisper (small)', language: 'auto' });
  });

  it('waits 20, 40 … 120 s on 429 and then gives up with the answer', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    useTestSettings({ openaiAudioKey: 'ok' });
    reply = () => ({ status: 429, body: 'Rate limit reached' });
    const waits: string[] = [];
    const onProgress = (p: TranscriptionProgress) => { if (p.phase === 'wait') waits.push(p.detail ?? ''); };
    await expect(settled(transcribeAudio(memorySource('a.mp3'), 'it', 'openai', onProgress, never))).rejects.toThrow('HTTP 429: Rate limit reached');
    expect(server.requests).toHaveLength(7);
    expect(server.requests[0].path).toBe('/v1/audio/transcriptions');
    expect(waits.map((w) => Number(/(\d+) s/.exec(w)?.[1]))).toEqual([20, 40, 60, 80, 100, 120]);
  });

  it('stops a 120 s wait within a second of a cancel', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    useTestSettings({ groqKey: 'g' });
    reply = () => ({ status: 429, body: '' });
    const signal = { cancelled: false };
    const job = transcribeAudio(memorySource('a.mp3'), 'it', 'groq', () => undefined, signal);
    job.catch(() => undefined);
    while (server.requests.length < 1) await vi.advanceTimersByTimeAsync(10);
    signal.cancelled = true;
    await vi.advanceTimersByTimeAsync(1000);
    await expect(job).rejects.toThrow(/^cancelled$/);
    expect(server.requests).toHaveLength(1);
  });

  it.each([
    [401, 'x', 'Chiave del servizio di trascrizione non valida.'],
    [403, 'x', 'Chiave del servizio di trascrizione non valida.'],
    [500, 'e'.repeat(300), `HTTP 500: ${'e'.repeat(200)}`],
    [200, '<html>oops</html>', /Risposta non valida dal servizio di trascrizione/],
  ])('an answer %d fails clearly', async (status, body, message) => {
    useTestSettings({ groqKey: 'g' });
    reply = () => ({ status, body });
    await expect(transcribeAudio(memorySource('a.mp3'), 'it', 'groq', () => undefined, never)).rejects.toThrow(message);
  });

  it('refuses an undecodable file over 25 MB before sending anything', async () => {
    useTestSettings({ groqKey: 'g' });
    const big = memorySource('big.mp3', new Uint8Array(25_165_825));
    await expect(transcribeAudio(big, 'it', 'groq', () => undefined, never)).rejects.toThrow(/supera 25 MB/);
    expect(server.requests).toHaveLength(0);
  });

  it('gives no segment for empty texts', async () => {
    useTestSettings({ groqKey: 'g' });
    reply = () => ({ json: { text: '   ', segments: [] } });
    const result = await transcribeAudio(memorySource('a.mp3'), 'it', 'groq', () => undefined, never);
    expect([result.segments, result.duration]).toEqual([[], 0]);
  });
});

describe('Deepgram', () => {
  it.each([
    ['it', 'a.wav', 'model=nova-3&smart_format=true&punctuate=true&diarize=true&utterances=true&paragraphs=true&language=it', 'audio/wav'],
    ['sv-SE', 'a.mov', 'model=nova-2&smart_format=true&punctuate=true&diarize=true&utterances=true&paragraphs=true&language=sv', 'video/quicktime'],
    ['auto', 'a.unknown', 'model=nova-3&smart_format=true&punctuate=true&diarize=true&utterances=true&paragraphs=true&detect_language=true', 'audio/*'],
  ])('language %s and file %s', async (language, name, query, type) => {
    useTestSettings({ deepgramKey: ' dk ' });
    reply = () => ({ json: { metadata: { duration: 9 }, results: { channels: [{ detected_language: 'it', alternatives: [{ transcript: 'x' }] }], utterances: [] } } });
    await transcribeAudio(memorySource(name), language, 'deepgram', () => undefined, never);
    const [request] = server.requests;
    expect([request.path, request.query.toString(), request.headers.authorization, request.headers['content-type']]).toEqual(['/v1/listen', query, 'Token dk', type]);
  });

  it('labels speakers by letter and falls back to the first alternative', async () => {
    useTestSettings({ deepgramKey: 'k' });
    reply = () => ({ json: { metadata: { duration: 12 }, results: { utterances: [
      { start: 0, end: 2, speaker: 0, transcript: ' Buongiorno. ' }, { start: 2, end: 5, speaker: 27, transcript: 'Salve.' },
      { start: 5, end: 6, speaker: 1, transcript: ' ' },
    ], channels: [{ detected_language: 'it' }] } } });
    const result = await transcribeAudio(memorySource('a.m4a'), 'auto', 'deepgram', () => undefined, never);
    expect(result).toEqual({
      segments: [{ start: 0, end: 2, speaker: 'A', text: 'Buongiorno.' }, { start: 2, end: 5, speaker: 'B', text: 'Salve.' }],
      duration: 12, engine: 'Deepgram', language: 'it',
    });
    reply = () => ({ json: { metadata: { duration: 7 }, results: { channels: [{ alternatives: [{ transcript: 'tutto' }] }] } } });
    expect((await transcribeAudio(memorySource('a.m4a'), 'de', 'deepgram', () => undefined, never)))
      .toEqual({ segments: [{ start: 0, end: 7, speaker: 'A', text: 'tutto' }], duration: 7, engine: 'Deepgram', language: 'de' });
  });

  it.each([[401, 'Chiave del servizio di trascrizione non valida.'], [402, 'Deepgram 402: no credits']])('status %d', async (status, message) => {
    useTestSettings({ deepgramKey: 'k' });
    reply = () => ({ status, body: 'no credits' });
    await expect(transcribeAudio(memorySource('a.mp3'), 'it', 'deepgram', () => undefined, never)).rejects.toThrow(message);
  });
});

describe('AssemblyAI', () => {
  function assembly(polls: FakeReply[]) {
    let poll = 0;
    reply = (request) => {
      if (request.path === '/v2/upload') return { json: { upload_url: 'https://cdn.example/u1' } };
      if (request.path === '/v2/transcript') return { json: { id: 't 1' } };
      return polls[Math.min(poll++, polls.length - 1)];
    };
  }

  it('uploads, asks with speaker labels and polls until completed', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    useTestSettings({ assemblyaiKey: ' ak ' });
    assembly([{ json: { status: 'queued' } }, { json: { status: 'processing' } }, {
      json: { status: 'completed', audio_duration: 61, language_code: 'it', utterances: [
        { start: 0, end: 1500, speaker: 'A', text: ' Prima domanda ' }, { start: 1500, end: 4000, speaker: 'B', text: 'Risposta' },
      ] },
    }]);
    const details: string[] = [];
    const result = await settled(transcribeAudio(memorySource('intervista.mp3'), 'auto', 'assemblyai', (p) => { if (p.detail) details.push(p.detail); }, never));
    expect(server.requests.map((r) => [r.method, r.path, r.headers.authorization])).toEqual([
      ['POST', '/v2/upload', 'ak'], ['POST', '/v2/transcript', 'ak'],
      ['GET', '/v2/transcript/t%201', 'ak'], ['GET', '/v2/transcript/t%201', 'ak'], ['GET', '/v2/transcript/t%201', 'ak'],
    ]);
    expect(server.requests[1].json()).toEqual({ audio_url: 'https://cdn.example/u1', speaker_labels: true, punctuate: true, format_text: true, language_detection: true });
    expect(details).toEqual(['intervista.mp3', 'in coda', 'in elaborazione']);
    expect(result).toEqual({
      segments: [{ start: 0, end: 1.5, speaker: 'A', text: 'Prima domanda' }, { start: 1.5, end: 4, speaker: 'B', text: 'Risposta' }],
      duration: 61, engine: 'AssemblyAI', language: 'it',
    });
  });

  it.each([
    [[{ json: { status: 'error', error: 'Audio file is corrupt' } }], 'AssemblyAI: Audio file is corrupt'],
    [[{ json: { status: 'queued' } }, { json: { status: 'paused' } }], 'AssemblyAI: paused'],
    [[{ status: 500, body: 'internal' }], 'AssemblyAI 500: internal'],
    [[{ body: 'not json' }], /^AssemblyAI: Risposta non valida/],
  ])('a poll answer ends the job: %j', async (polls, message) => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    useTestSettings({ assemblyaiKey: 'k' });
    assembly(polls);
    await expect(settled(transcribeAudio(memorySource('a.mp3'), 'it-IT', 'assemblyai', () => undefined, never))).rejects.toThrow(message);
    expect(server.requests[1].json()).toMatchObject({ language_code: 'it' });
  });

  it('gives up after six hours in the queue', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'Date'] });
    useTestSettings({ assemblyaiKey: 'k' });
    assembly([{ json: { status: 'queued' } }]);
    const job = transcribeAudio(memorySource('a.mp3'), 'it', 'assemblyai', () => undefined, never);
    job.catch(() => undefined);
    while (server.requests.length < 4) await vi.advanceTimersByTimeAsync(100);
    vi.setSystemTime(Date.now() + 6 * 3600 * 1000);
    await settled(job).catch(() => undefined);
    await expect(job).rejects.toThrow('AssemblyAI: timeout');
  });

  it('stops at the next poll once cancelled', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    useTestSettings({ assemblyaiKey: 'k' });
    assembly([{ json: { status: 'processing' } }]);
    const signal = { cancelled: false };
    const job = transcribeAudio(memorySource('a.mp3'), 'it', 'assemblyai', () => undefined, signal);
    job.catch(() => undefined);
    while (server.requests.length < 3) await vi.advanceTimersByTimeAsync(100);
    signal.cancelled = true;
    await vi.advanceTimersByTimeAsync(7000);
    await expect(job).rejects.toThrow(/^cancelled$/);
    expect(server.requests).toHaveLength(3);
  });

  it.each([[401, 'Chiave del servizio di trascrizione non valida.'], [413, 'AssemblyAI 413: too big']])('an upload answered %d', async (status, message) => {
    useTestSettings({ assemblyaiKey: 'k' });
    reply = () => ({ status, body: 'too big' });
    await expect(transcribeAudio(memorySource('a.mp3'), 'it', 'assemblyai', () => undefined, never)).rejects.toThrow(message);
  });
});

// A stand-in for OpenAI's speech endpoint: it checks the request as the service documents it and
// answers a short WAV tone, or OpenAI's error shape.
import type { FakeReply, FakeRequest } from '../../../language/testing/loopbackServer';
import { encodeWav, SAMPLE_RATE } from '../../transcription/pcm';

const REQUIRED = ['model', 'input', 'voice'] as const;

export function speechTone(seconds = 0.2): Uint8Array {
  const pcm = new Float32Array(Math.round(seconds * SAMPLE_RATE));
  for (let i = 0; i < pcm.length; i++) pcm[i] = 0.3 * Math.sin((2 * Math.PI * 440 * i) / SAMPLE_RATE);
  return encodeWav(pcm);
}

const failure = (status: number, message: string): FakeReply => ({ status, json: { error: { message, type: 'invalid_request_error' } } });

export function openaiSpeechReply(request: FakeRequest, key = 'sk-test'): FakeReply {
  if (request.method !== 'POST' || request.path !== '/v1/audio/speech') return failure(404, `Unknown route ${request.path}`);
  if (request.headers.authorization !== `Bearer ${key}`) return failure(401, 'Incorrect API key provided');
  if (!String(request.headers['content-type']).startsWith('application/json')) return failure(400, 'Expected a JSON body');
  const body = request.json<Record<string, unknown>>();
  const missing = REQUIRED.find((field) => typeof body[field] !== 'string' || !body[field]);
  if (missing) return failure(400, `Missing required parameter: '${missing}'`);
  return { headers: { 'Content-Type': 'audio/wav' }, body: speechTone() };
}

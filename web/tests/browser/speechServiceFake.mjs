// Loopback stand-ins for the Groq and OpenAI transcription endpoints, in their documented shape:
// a multipart form with model, language, response_format, temperature, an optional prompt and a
// 16 kHz mono WAV file. A form that lacks any of them is answered 400 with the reason; a good one
// {"text": …} with the text of the table entry whose length in seconds is nearest the upload's
// spoken length: from its first to its last sample above 0.3 % of full scale.
import http from 'node:http';

const MODELS = {
  '/openai/v1/audio/transcriptions': 'whisper-large-v3-turbo',
  '/v1/audio/transcriptions': 'gpt-4o-mini-transcribe',
};

function parts(contentType, bytes) {
  const boundary = /boundary=(.+)$/.exec(contentType ?? '')?.[1];
  if (!boundary) return null;
  const marker = Buffer.from(`--${boundary}`);
  const found = [];
  let at = bytes.indexOf(marker);
  while (at >= 0) {
    const next = bytes.indexOf(marker, at + marker.length);
    if (next < 0) break;
    const part = bytes.subarray(at + marker.length + 2, next - 2);
    const split = part.indexOf('\r\n\r\n');
    found.push({ head: part.subarray(0, split).toString('utf8'), body: part.subarray(split + 4) });
    at = next;
  }
  return found;
}

const AUDIBLE = 0.003 * 32768;

function spokenSeconds(wav) {
  const ok = wav.length >= 44 && wav.toString('latin1', 0, 4) === 'RIFF' && wav.toString('latin1', 8, 12) === 'WAVE'
    && wav.readUInt16LE(22) === 1 && wav.readUInt32LE(24) === 16000 && wav.readUInt16LE(34) === 16;
  if (!ok) return null;
  let first = -1;
  let last = -1;
  for (let i = 0, at = 44; at + 1 < wav.length; i++, at += 2) {
    if (Math.abs(wav.readInt16LE(at)) <= AUDIBLE) continue;
    if (first < 0) first = i;
    last = i;
  }
  return first < 0 ? 0 : (last - first + 1) / 16000;
}

/**
 * The answer to one request: `texts` maps seconds of audio to the text heard; `key` is the
 * key the fake accepts. Answers { status, json } for the request { method, path, headers, bytes }.
 */
export function speechServiceAnswer(request, texts, key = 'test-key') {
  const model = MODELS[request.path];
  if (request.method !== 'POST' || !model) return { status: 404, json: { error: { message: 'Unknown request' } } };
  if (request.headers.authorization !== `Bearer ${key}`) return { status: 401, json: { error: { message: 'Invalid API Key' } } };
  const form = parts(request.headers['content-type'], request.bytes);
  if (!form) return { status: 400, json: { error: { message: 'not a multipart form' } } };
  const fields = Object.fromEntries(form.filter((p) => !/filename=/.test(p.head)).map((p) => [/name="([^"]*)"/.exec(p.head)?.[1], p.body.toString('utf8')]));
  const file = form.find((p) => /filename="voce\.wav"/.test(p.head) && /Content-Type: audio\/wav/.test(p.head));
  const seconds = file ? spokenSeconds(file.body) : null;
  const wrong = [
    fields.model !== model && `model ${fields.model}`,
    !/^[a-z]{2,3}$/.test(fields.language ?? '') && `language ${fields.language}`,
    fields.response_format !== 'json' && `response_format ${fields.response_format}`,
    fields.temperature !== '0' && `temperature ${fields.temperature}`,
    (fields.prompt ?? '').length > 600 && 'prompt too long',
    seconds === null && 'file voce.wav (16 kHz mono 16-bit WAV) missing',
  ].filter(Boolean);
  if (wrong.length) return { status: 400, json: { error: { message: wrong.join('; ') } } };
  const nearest = Object.keys(texts).map(Number).sort((a, b) => Math.abs(a - seconds) - Math.abs(b - seconds))[0];
  return { status: 200, json: { text: nearest === undefined ? '' : texts[nearest] } };
}

/** Both services on one loopback port; `requests` holds each request's path, fields' seconds and answer. */
export function startSpeechServiceFake(texts, key = 'test-key') {
  const requests = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const request = { method: req.method, path: new URL(req.url, 'http://127.0.0.1').pathname, headers: req.headers, bytes: Buffer.concat(chunks) };
      const answer = speechServiceAnswer(request, texts, key);
      requests.push({ path: request.path, status: answer.status, json: answer.json });
      res.writeHead(answer.status, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(answer.json));
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise((done) => server.close(() => done())),
  })));
}

// Model downloads in the real window against a stand-in for the model hub: the shell streams a
// file to its models folder with progress events, the page reads it back through the asset
// protocol, a missing file is a 404, and the transcripts dialog shows and clears the space used.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { startApp } from './harness.mjs';
import { startServiceStandIn } from './serviceStandIn.mjs';

const HUB = 'https://huggingface.co/';
const BIG = 4_500_000;

// The hub's resolve paths: one sends the client on to its storage, one answers without a length.
function startFakeHub() {
  const seen = [];
  const server = createServer((req, res) => {
    seen.push(req.url);
    if (req.url === '/onnx-community/whisper-tiny/resolve/main/config.json') {
      res.writeHead(302, { Location: '/storage/config' });
      res.end();
    } else if (req.url === '/storage/config') {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end('{"model_type":"whisper"}');
    } else if (req.url === '/onnx-community/whisper-tiny/resolve/main/onnx/encoder_model_quantized.onnx') {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      res.end(Buffer.alloc(BIG, 7)); // no Content-Length: Node sends it chunked
    } else {
      res.writeHead(404);
      res.end('Entry not found');
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, seen })));
}

const pageText = (app) => app.run('return document.body.innerText;');

async function waitForText(app, text, timeoutMs = 8000) {
  const found = await app.waitFor(async () => (await pageText(app)).includes(text), timeoutMs);
  assert.ok(found, `the page never showed ${JSON.stringify(text)}:\n${await pageText(app)}`);
}

/**
 * Starts the app on a one-chapter thesis holding `text`, with `settings` as the application's
 * settings; answers the app and the thesis's folder, which the test removes.
 */
async function startOnThesis({ id, title, text, settings, env }) {
  const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-transcription-'));
  const file = path.join(folder, 'Tesi.scriptor');
  const content = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] };
  const meta = { title, languages: { primary: 'it', secondary: [] } };
  await writeFile(file, JSON.stringify({ format: 'scriptor', version: 1, id, meta, chapters: [{ id: 'c1', title: 'Uno', numbered: false, content }] }));
  const app = await startApp({
    args: [file],
    env,
    setup: async (dirs) => {
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify(settings));
    },
  });
  return { app, folder };
}

test('model files come from the hub once, reach the page through the asset protocol, and are cleared', async () => {
  const { server, seen } = await startFakeHub();
  const { app, folder } = await startOnThesis({
    id: 'tesi000001',
    title: 'Interviste',
    text: 'Capitolo pronto.',
    settings: { transcribeEngine: 'whisper-local', whisperModel: 'tiny' },
    env: { SCRIPTOR_TEST_MODEL_HUB: `http://127.0.0.1:${server.address().port}/` },
  });
  try {
    await waitForText(app, 'Capitolo pronto.');
    await app.record('scriptor://model-progress');
    const encoder = `${HUB}onnx-community/whisper-tiny/resolve/main/onnx/encoder_model_quantized.onnx`;
    const local = await app.invoke('model_fetch', { url: encoder });
    assert.match(local, /\/models\/onnx-community_whisper-tiny_resolve_main_onnx_encoder_model_quantized\.onnx$/);
    const events = await app.waitFor(async () => {
      const list = await app.events('scriptor://model-progress');
      return list.at(-1)?.total === BIG ? list : null;
    });
    assert.ok(events, 'the final progress event never came');
    assert.ok(events.length >= 3, `progress every 2 MB: ${JSON.stringify(events)}`);
    for (const event of events.slice(0, -1)) assert.equal(event.total, 0, 'no length was announced');
    assert.deepEqual(events.at(-1), { url: encoder, loaded: BIG, total: BIG });

    const read = await app.run(
      `const answer = await fetch('scriptor-asset://localhost/' + encodeURIComponent(args[0]));
       const bytes = new Uint8Array(await answer.arrayBuffer());
       return [answer.status, bytes.length, bytes[0]];`,
      local,
    );
    assert.deepEqual(read, [200, BIG, 7]);

    const config = await app.invoke('model_fetch', { url: `${HUB}onnx-community/whisper-tiny/resolve/main/config.json` });
    assert.equal(await app.run(`return (await fetch('scriptor-asset://localhost/' + encodeURIComponent(args[0]))).text();`, config), '{"model_type":"whisper"}');
    const missing = await app.invoke('model_fetch', { url: `${HUB}onnx-community/whisper-tiny/resolve/main/preprocessor_config.json` }).catch((e) => e.message);
    assert.equal(missing, 'HTTP 404');
    await app.invoke('model_fetch', { url: encoder });
    assert.equal(seen.filter((url) => url.endsWith('encoder_model_quantized.onnx')).length, 1, 'a downloaded file is never asked for again');
    const refused = await app.invoke('model_fetch', { url: `http://127.0.0.1:${server.address().port}/x` }).catch((e) => e.message);
    assert.equal(refused, 'URL non consentito');

    const used = await app.invoke('models_size');
    assert.ok(used >= BIG, `models_size ${used}`);
    // The runtime of the in-app model is WebAssembly: the page's policy must let it compile.
    assert.equal(await app.run('return (await WebAssembly.compile(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]))) instanceof WebAssembly.Module;'), true);

    await app.run(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Sbobinature')).click();`);
    await waitForText(app, 'Trascrivi uno o più file audio');
    await waitForText(app, `Spazio usato: ${Math.round(used / 1_000_000)} MB`);
    await app.run(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Elimina i modelli').click();`);
    const cleared = await app.waitFor(async () => !(await pageText(app)).includes('Spazio usato'));
    assert.ok(cleared, 'the space used is still shown');
    assert.equal(await app.invoke('models_size'), 0);
    assert.deepEqual(seen, [
      '/onnx-community/whisper-tiny/resolve/main/onnx/encoder_model_quantized.onnx',
      '/onnx-community/whisper-tiny/resolve/main/config.json',
      '/storage/config',
      '/onnx-community/whisper-tiny/resolve/main/preprocessor_config.json',
    ]);
  } finally {
    await app.close();
    server.close();
    await rm(folder, { recursive: true, force: true });
  }
});

// What the window's audio decoder (GStreamer underneath) makes of the committed recordings, read
// the way the page reads a picked file and rendered to 16 kHz mono as the transcription does.
test('the window decodes the test recordings to 40 s of 16 kHz samples', async () => {
  const fixtures = path.join(path.dirname(new URL(import.meta.url).pathname), '../../web/voice/transcription/fixtures');
  const app = await startApp();
  try {
    for (const name of ['intervista.wav', 'intervista.ogg']) {
      const decoded = await app.run(
        `const base64 = await window.__SCRIPTOR__.invoke('read_binary_file', { path: args[0] });
         const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
         const context = new AudioContext();
         try {
           const audio = await context.decodeAudioData(bytes.buffer);
           const offline = new OfflineAudioContext(1, Math.ceil(audio.duration * 16000), 16000);
           const source = offline.createBufferSource();
           source.buffer = audio;
           source.connect(offline.destination);
           source.start();
           const pcm = (await offline.startRendering()).getChannelData(0);
           let loud = 0;
           for (const sample of pcm) if (Math.abs(sample) > 0.05) loud++;
           return { seconds: pcm.length / 16000, loud };
         } finally {
           await context.close();
         }`,
        path.join(fixtures, name),
      );
      assert.ok(Math.abs(decoded.seconds - 40.07) < 0.1, `${name}: ${JSON.stringify(decoded)}`);
      assert.ok(decoded.loud > 16000, `${name} decodes to silence`);
    }
  } finally {
    await app.close();
  }
});

const FIXTURES = path.join(path.dirname(new URL(import.meta.url).pathname), '../../web/voice/transcription/fixtures');
const REPOSITORY = '/onnx-community/whisper-tiny/resolve/main/';

// The committed test model behind the hub's paths; config.json is sent on to a storage path.
function startModelHub() {
  const seen = [];
  const server = createServer(async (req, res) => {
    seen.push(req.url);
    if (req.url === `${REPOSITORY}config.json`) return res.writeHead(302, { Location: '/storage/config.json' }).end();
    const file = req.url === '/storage/config.json' ? 'config.json' : req.url.startsWith(REPOSITORY) ? req.url.slice(REPOSITORY.length) : null;
    const body = file && (await readFile(path.join(FIXTURES, 'whisper-tiny', file)).catch(() => null));
    if (!body) return res.writeHead(404).end('Entry not found');
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, seen })));
}

test('the in-app Whisper model downloads once through the shell and transcribes the recording in 30 s pieces', async () => {
  const { server, seen } = await startModelHub();
  const { app, folder } = await startOnThesis({
    id: 'tesi000002',
    title: 'Interviste',
    text: 'Capitolo pronto.',
    settings: { transcribeEngine: 'whisper-local', whisperModel: 'tiny' },
    env: { SCRIPTOR_TEST_MODEL_HUB: `http://127.0.0.1:${server.address().port}/`, SCRIPTOR_TEST_OPEN_DIALOG: path.join(FIXTURES, 'intervista.ogg') },
  });
  try {
    await waitForText(app, 'Capitolo pronto.');
    await app.record('scriptor://model-progress');
    await app.run(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Sbobinature')).click();`);
    await waitForText(app, 'Trascrivi uno o più file audio');
    // Every text a job row shows, however briefly.
    await app.run(`window.__jobTexts = new Set();
      new MutationObserver(() => document.querySelectorAll('.transcription-job').forEach((row) => window.__jobTexts.add(row.textContent)))
        .observe(document.body, { subtree: true, childList: true, characterData: true });`);
    const start = `[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Scegli i file e trascrivi').click();`;
    await app.run(start);
    const paragraphs = () => app.run(`return [...document.querySelectorAll('.transcript-text p')].map((p) => p.textContent);`);
    const transcribed = await app.waitFor(async () => ((await paragraphs().catch(() => [])).length === 2 ? paragraphs() : null), 90_000);
    assert.ok(transcribed, `no transcript: ${await pageText(app)}`);
    const [first, second] = transcribed;
    assert.equal(first, '[00:00] Buongiorno. Parliamo del lavoro.');
    const [, minutes, seconds, text] = /^\[(\d\d):(\d\d)\] (.*)$/.exec(second);
    const offset = Number(minutes) * 60 + Number(seconds);
    assert.ok(offset >= 10 && offset <= 30, `the second piece starts in the pause: ${second}`);
    assert.equal(text, 'Buongiorno. Parliamo del lavoro.');
    const rows = await app.run('return [...window.__jobTexts];');
    assert.ok(rows.some((row) => row.includes('download del modello')), rows.join(' | '));
    const events = await app.events('scriptor://model-progress');
    assert.ok(events.length >= 7, `a final event per file: ${JSON.stringify(events)}`);
    for (const event of events) assert.equal(event.total, event.loaded);

    const asked = seen.length;
    await app.run(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Nuova sbobinatura').click();`);
    await app.run(start);
    const again = await app.waitFor(() => app.run(`return document.querySelectorAll('.transcripts li').length === 2;`), 60_000);
    assert.ok(again, 'the second transcription did not finish');
    assert.equal(seen.length, asked, 'the second transcription asked the hub again');
    const files = ['config.json', 'generation_config.json', 'preprocessor_config.json', 'tokenizer.json', 'tokenizer_config.json',
      'onnx/encoder_model_quantized.onnx', 'onnx/decoder_model_merged_quantized.onnx'];
    assert.deepEqual([...new Set(seen)].filter((url) => url !== '/storage/config.json').sort(), files.map((name) => REPOSITORY + name).sort());

    await app.run(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Nuova sbobinatura').click();`);
    await waitForText(app, 'Spazio usato:');
    await app.run(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Elimina i modelli').click();`);
    assert.ok(await app.waitFor(async () => !(await pageText(app)).includes('Spazio usato')), 'the space used is still shown');
    assert.equal(await app.invoke('models_size'), 0);

    // Saved with the thesis: each piece's scripted segment, 0.00–2.00 s, from the piece's start, the
    // second piece cut in the recording's pause; the window showed the same minute and second.
    await app.run(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`);
    assert.ok(await app.waitFor(() => app.run(`return !document.querySelector('[role="dialog"]');`)), 'the dialog stays open');
    const editor = await app.element('.thesis-body');
    await app.webdriver('POST', `/element/${editor}/click`, {});
    await app.webdriver('POST', `/element/${editor}/value`, { text: '\uE009s\uE000' });
    const file = path.join(folder, 'Tesi.scriptor');
    const stored = await app.waitFor(async () => JSON.parse(await readFile(file, 'utf8')).transcripts?.length === 2 && JSON.parse(await readFile(file, 'utf8')), 5000);
    assert.ok(stored, 'the thesis file was not saved with its transcripts');
    const [pauseStart, pauseEnd] = await silentStretch(path.join(FIXTURES, 'intervista.wav'));
    for (const transcript of stored.transcripts) {
      assert.ok(Math.abs(transcript.durationSec - 40.07) < 0.1, `duration ${transcript.durationSec}`);
      const segments = transcript.segments.map(({ start, end, text }) => ({ start, end, text }));
      const cut = segments[1]?.start;
      assert.ok(cut > pauseStart && cut < pauseEnd, `the second piece starts at ${cut}, outside the pause ${pauseStart}–${pauseEnd}`);
      assert.deepEqual(segments, [
        { start: 0, end: 2, text: 'Buongiorno. Parliamo del lavoro.' },
        { start: cut, end: cut + 2, text: 'Buongiorno. Parliamo del lavoro.' },
      ]);
      assert.equal(offset, Math.floor(cut), 'the shown clock is not the stored start');
    }
  } finally {
    await app.close();
    server.close();
    await rm(folder, { recursive: true, force: true });
  }
});

/** The longest run of near-silent samples of a 16-bit PCM WAV file, in seconds from its start. */
async function silentStretch(file) {
  const bytes = await readFile(file);
  let rate = 0;
  let data = null;
  for (let at = 12; at + 8 <= bytes.length; at += 8 + bytes.readUInt32LE(at + 4) + (bytes.readUInt32LE(at + 4) % 2)) {
    const id = bytes.toString('latin1', at, at + 4);
    if (id === 'fmt ') rate = bytes.readUInt32LE(at + 12);
    if (id === 'data') data = bytes.subarray(at + 8, at + 8 + bytes.readUInt32LE(at + 4));
  }
  let best = [0, 0];
  let runStart = 0;
  for (let i = 0; i <= data.length / 2; i++) {
    const quiet = i < data.length / 2 && Math.abs(data.readInt16LE(2 * i)) < 100;
    if (quiet) continue;
    if (i - runStart > best[1] - best[0]) best = [runStart, i];
    runStart = i + 1;
  }
  return best.map((sample) => sample / rate);
}

// A Whisper-style transcription service, reached through the shell's proxy: it answers
// verbose_json as Groq and OpenAI document it, and keeps the form's fields.
function transcriptionService() {
  const requests = [];
  const handle = (req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      const fields = Object.fromEntries([...body.toString('latin1').matchAll(/name="([^"]+)"\r\n\r\n([^\r]*)\r\n/g)].map((m) => [m[1], m[2]]));
      requests.push({ url: req.url, host: req.headers.host, type: req.headers['content-type'], authorization: req.headers.authorization, size: body.length, fields });
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({
        task: 'transcribe', language: 'italian', duration: 40.07, text: 'Le biblioteche sono cambiate. Molto.',
        segments: [
          { id: 0, seek: 0, start: 0.4, end: 3.1, text: ' Le biblioteche sono cambiate.', tokens: [50365, 1456], temperature: 0, avg_logprob: -0.2, compression_ratio: 1.1, no_speech_prob: 0.01 },
          { id: 1, seek: 0, start: 3.3, end: 4, text: 'Molto.', tokens: [50530], temperature: 0, avg_logprob: -0.3, compression_ratio: 1, no_speech_prob: 0.02 },
        ],
        x_groq: { id: 'req_test' },
      }));
    });
  };
  return { requests, handle };
}

// A server the student runs themselves, at a plain loopback address.
async function startLocalServer(handle) {
  const server = createServer(handle);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { port: server.address().port, env: {}, close: () => new Promise((done) => server.close(() => done())) };
}

const TRANSCRIPTION_SERVICES = [
  {
    name: 'transcription server',
    start: startLocalServer,
    settings: (port) => ({ transcribeEngine: 'server', sttServerUrl: `http://127.0.0.1:${port}/v1/`, sttServerKey: 'sk-local' }),
    request: (port) => ({ url: '/v1/audio/transcriptions', host: `127.0.0.1:${port}`, authorization: 'Bearer sk-local', model: 'whisper-1' }),
  },
  {
    // The page asks Groq's own address; the shell's connection goes to the stand-in, whose certificate names that host.
    name: 'Groq',
    start: (handle) => startServiceStandIn(['api.groq.com'], handle),
    settings: () => ({ transcribeEngine: 'groq', groqKey: 'gsk_test' }),
    request: () => ({ url: '/openai/v1/audio/transcriptions', host: 'api.groq.com', authorization: 'Bearer gsk_test', model: 'whisper-large-v3-turbo' }),
  },
];

for (const service of TRANSCRIPTION_SERVICES) {
  test(`a ${service.name} job runs through the proxy and a passage is quoted into the chapter`, async () => {
    const { requests, handle } = transcriptionService();
    const server = await service.start(handle);
    const { port } = server;
    const { app, folder } = await startOnThesis({
      id: 'tesi000003',
      title: 'Biblioteche',
      text: 'Come disse la bibliotecaria:',
      settings: service.settings(port),
      env: { SCRIPTOR_TEST_OPEN_DIALOG: path.join(FIXTURES, 'intervista.wav'), ...server.env },
    });
    try {
      await waitForText(app, 'Come disse la bibliotecaria:');
      const editor = await app.element('.thesis-body');
      await app.webdriver('POST', `/element/${editor}/click`, {});
      await app.webdriver('POST', `/element/${editor}/value`, { text: '\uE010' });
      await app.run(`[...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Sbobinature')).click();`);
      await waitForText(app, 'Trascrivi uno o più file audio');
      await app.run(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Scegli i file e trascrivi').click();`);
      await waitForText(app, '[00:00] Le biblioteche sono cambiate. Molto.', 20_000);
      assert.equal(requests.length, 1);
      const expected = service.request(port);
      const [request] = requests;
      assert.deepEqual([request.url, request.host, request.authorization], [expected.url, expected.host, expected.authorization]);
      assert.match(request.type, /^multipart\/form-data; boundary=----scriptor[0-9a-z]+$/);
      assert.deepEqual([request.fields.model, request.fields.response_format, request.fields.language], [expected.model, 'verbose_json', 'it']);
      // 40 s decoded at 16 kHz travel as one WAV piece of about 1.28 MB.
      assert.ok(Math.abs(request.size - 1_282_000) < 20_000, `body of ${request.size} bytes`);

      await app.run(`const editor = document.querySelector('.transcript-text').editor;
        editor.commands.setTextSelection({ from: 1, to: editor.state.doc.content.size - 1 });`);
      // The button is enabled by React's render after the selection changes, which may come a task later.
      const insertButton = `[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Inserisci la selezione nella tesi')`;
      assert.ok(await app.waitFor(() => app.run(`return !${insertButton}?.disabled;`)), 'the insert button stays disabled');
      await app.run(`${insertButton}.click();`);
      await waitForText(app, 'Brano inserito nella tesi al cursore.');
      const quote = await app.run(`return [...document.querySelectorAll('.thesis-body blockquote p')].map((p) => p.textContent);`);
      assert.deepEqual(quote, ['Le biblioteche sono cambiate. Molto.', '(intervista, 00:00)']);
    } finally {
      await app.close();
      await server.close();
      await rm(folder, { recursive: true, force: true });
    }
  });
}

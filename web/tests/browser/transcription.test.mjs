// Transcription in a plain browser: a recording picked through the hidden file input is decoded
// by the page, sent as 16 kHz WAV to a stand-in for an OpenAI-style transcription server, becomes
// a transcript, and a passage of it is quoted into the chapter with its minute.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { newPage, setUpForTests, webDir } from './harness.mjs';

const env = setUpForTests();
const fake = { requests: [] };

before(async () => {
  fake.server = http.createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*' };
      if (request.method === 'OPTIONS') return response.writeHead(204, cors).end();
      fake.requests.push({ path: request.url, type: request.headers['content-type'], body: Buffer.concat(chunks) });
      response.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
      response.end(JSON.stringify({ text: 'Prima frase detta. Seconda frase.', segments: [
        { start: 0, end: 1.2, text: ' Prima frase detta.' }, { start: 1.4, end: 2.8, text: 'Seconda frase.' },
      ] }));
    });
  });
  await new Promise((resolve) => fake.server.listen(0, '127.0.0.1', resolve));
  fake.url = `http://127.0.0.1:${fake.server.address().port}`;
});
after(() => fake.server?.close());

/** Three seconds of a 440 Hz tone as a 44.1 kHz 16-bit mono WAV file. */
function toneWav(seconds = 3, rate = 44100) {
  const samples = seconds * rate;
  const wav = Buffer.alloc(44 + 2 * samples);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + 2 * samples, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(2 * rate, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(2 * samples, 40);
  for (let i = 0; i < samples; i++) wav.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + 2 * i);
  return wav;
}

/** The text fields and the file part of a multipart body. */
function multipart(type, body) {
  const boundary = /boundary=(.+)$/.exec(type)[1];
  const text = body.toString('latin1');
  const parts = text.split(`--${boundary}`).slice(1, -1);
  const fields = {};
  let file = null;
  for (const part of parts) {
    const [head, ...rest] = part.slice(2).split('\r\n\r\n');
    const value = rest.join('\r\n\r\n').slice(0, -2);
    const name = /name="([^"]*)"/.exec(head)[1];
    if (/filename="/.test(head)) file = { name: /filename="([^"]*)"/.exec(head)[1], type: /Content-Type: (.*)/.exec(head)[1], bytes: Buffer.from(value, 'latin1') };
    else fields[name] = value;
  }
  return { fields, file };
}

test('a picked recording becomes a transcript whose passage is quoted into the chapter', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Interviste');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    await page.locator('.thesis-body').click();
    await page.keyboard.type('Come disse la testimone:');

    await page.locator('button', { hasText: 'Sbobinature' }).first().click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Trascrivi uno o più file audio').waitFor();
    await dialog.getByRole('radio', { name: /Server Whisper locale/ }).click();
    await dialog.getByLabel('Indirizzo del server').fill(`${fake.url}/v1/`);
    const chooser = page.waitForEvent('filechooser');
    await dialog.getByRole('button', { name: 'Scegli i file e trascrivi' }).click();
    await (await chooser).setFiles({ name: 'intervista.wav', mimeType: 'audio/wav', buffer: toneWav() });

    await dialog.locator('.transcript-text', { hasText: '[00:00] Prima frase detta. Seconda frase.' }).waitFor({ timeout: 20_000 });
    assert.equal(await dialog.locator('.transcript-title').inputValue(), 'intervista');
    assert.equal(fake.requests.length, 1);
    const [sent] = fake.requests;
    assert.equal(sent.path, '/v1/audio/transcriptions');
    const { fields, file } = multipart(sent.type, sent.body);
    assert.deepEqual(fields, { model: 'whisper-1', response_format: 'verbose_json', temperature: '0', 'timestamp_granularities[]': 'segment', language: 'it' });
    assert.deepEqual([file.name, file.type], ['audio.wav', 'audio/wav']);
    // The page sends what it decoded: 16 kHz mono, three seconds of it.
    assert.equal(file.bytes.readUInt32LE(24), 16000);
    assert.ok(Math.abs(file.bytes.readUInt32LE(40) - 2 * 48000) <= 2 * 16, `data bytes ${file.bytes.readUInt32LE(40)}`);

    await dialog.locator('.transcript-text').click();
    await page.keyboard.press('Control+A');
    await dialog.getByRole('button', { name: 'Inserisci la selezione nella tesi' }).click();
    await page.keyboard.press('Escape');
    const quote = page.locator('.thesis-body blockquote');
    await quote.waitFor();
    assert.deepEqual(await quote.locator('p').allInnerTexts(), ['Prima frase detta. Seconda frase.', '(intervista, 00:00)']);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

const FIXTURES = path.join(webDir, 'voice', 'transcription', 'fixtures');
const REPOSITORY = '/onnx-community/whisper-tiny/resolve/main/';

test('the in-app Whisper model loads from the hub with the library\'s own fetch and transcribes a recording', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  const hub = [];
  // The product asks the real hub; here the committed test model answers in its place, and any
  // other outside address fails the test.
  await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, async (route) => {
    const url = new URL(route.request().url());
    hub.push(url.href);
    const file = url.host === 'huggingface.co' && url.pathname.startsWith(REPOSITORY) ? path.join(FIXTURES, 'whisper-tiny', url.pathname.slice(REPOSITORY.length)) : null;
    if (file && fs.existsSync(file)) await route.fulfill({ status: 200, body: fs.readFileSync(file), headers: { 'Access-Control-Allow-Origin': '*' } });
    else await route.fulfill({ status: 404, body: 'Entry not found', headers: { 'Access-Control-Allow-Origin': '*' } });
  });
  try {
    await page.getByPlaceholder('Puoi cambiarlo quando vuoi').fill('Interviste');
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    await page.locator('button', { hasText: 'Sbobinature' }).first().click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('radio', { name: /Whisper nell’app/ }).click();
    await dialog.getByLabel('Modello').selectOption('tiny');
    const chooser = page.waitForEvent('filechooser');
    await dialog.getByRole('button', { name: 'Scegli i file e trascrivi' }).click();
    await (await chooser).setFiles(path.join(FIXTURES, 'intervista.ogg'));
    await dialog.locator('.transcript-text', { hasText: 'Buongiorno. Parliamo del lavoro.' }).waitFor({ timeout: 60_000 });
    assert.match(await dialog.locator('.transcript-text').innerText(), /^\[00:00\] Buongiorno\. Parliamo del lavoro\./);
    const files = ['config.json', 'generation_config.json', 'preprocessor_config.json', 'tokenizer.json', 'tokenizer_config.json',
      'onnx/encoder_model_quantized.onnx', 'onnx/decoder_model_merged_quantized.onnx'];
    assert.deepEqual([...new Set(hub)].sort(), files.map((file) => `https://huggingface.co${REPOSITORY}${file}`).sort());
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

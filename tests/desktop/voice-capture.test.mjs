// Real capture in the application's window: speech played into the test sound server's pipe
// microphone reaches the page as 32 ms frames, speech told from silence; the segments it makes
// are recognised in order by a transcription fake on the loopback interface through the shell's
// proxy, and a spoken answer is recognised and measured.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startApp } from './harness.mjs';
import { startSoundServer } from './soundServer.mjs';
import { bundleForPage } from '../../web/tests/browser/page-bundle.mjs';
import { startSpeechServiceFake } from '../../web/tests/browser/speechServiceFake.mjs';

const FIXTURES = path.join(path.dirname(new URL(import.meta.url).pathname), 'fixtures/voice');
const fixture = (name) => path.join(FIXTURES, name);

// The page's copy of the modules talks to the fake with a Groq key.
const SETUP = `
  window.ScriptorVoice = ScriptorVoice;
  const { TRANSCRIPTION_ENDPOINTS, useAppSettings, DEFAULT_APP_SETTINGS } = ScriptorVoice;
  TRANSCRIPTION_ENDPOINTS.groq = args[0];
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, groqKey: 'test-key' }, loaded: true });
`;

const START_CAPTURE = `
  const segments = [];
  const capture = await window.ScriptorVoice.captureMicrophone({ onSegment: (pcm) => segments.push(pcm) });
  window.voiceRun = { capture, segments };
  return (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === 'audioinput').map((d) => d.label);
`;

const CAPTURE_RESULT = `
  const { capture, segments } = window.voiceRun;
  for (let i = 0; i < 100 && segments.length < args[0]; i++) await new Promise((r) => setTimeout(r, 50));
  await capture.stop();
  const texts = [];
  for (const segment of segments) texts.push(await window.ScriptorVoice.transcribeSegment(segment, 'it'));
  const speech = capture.frames.filter((f) => f.speech);
  return {
    frames: capture.frames.length,
    speech: speech.length,
    loudest: Math.max(...speech.map((f) => f.db)),
    quietest: Math.min(...capture.frames.filter((f) => !f.speech).map((f) => f.db)),
    pitched: speech.filter((f) => f.f0 !== null).length,
    texts,
  };
`;

const START_ANSWER = `
  const partial = [];
  const recorder = await window.ScriptorVoice.recordSpokenAnswer('it', () => undefined, (text) => partial.push(text));
  window.voiceRun = { recorder, partial };
`;

const ANSWER_RESULT = `
  const { recorder, partial } = window.voiceRun;
  await new Promise((r) => setTimeout(r, 1200));
  const answer = await recorder.stop();
  const m = window.ScriptorVoice.analyseDelivery(answer.frames, answer.transcript, 'it');
  return { transcript: answer.transcript, partial, seconds: answer.seconds, words: m.words, pauses: m.pauses, longPauses: m.longPauses, speaking: m.speaking, pitchHz: m.pitchHz, uncertainty: m.uncertainty };
`;

let sound;
let service;
let app;
let speech;

before(async () => {
  speech = JSON.parse(await readFile(fixture('speech.json'), 'utf8'));
  const [first, second] = speech['dettato.wav'];
  const texts = Object.fromEntries([...speech['microfono.wav'], first, second].map((s) => [s.seconds, s.text]));
  // A whole recorded answer: both sentences and the 1.6 s between them.
  texts[first.seconds + 1.6 + second.seconds] = `${first.text} ${second.text}`;
  sound = await startSoundServer();
  service = await startSpeechServiceFake(texts);
  const script = await bundleForPage('tests/browser/voice-entry.ts', 'ScriptorVoice');
  app = await startApp({ env: { ...sound.env, SCRIPTOR_TEST_REAL_CAPTURE: '1' } });
  await app.run(`${script}\n${SETUP}`, service.url);
});

after(async () => {
  await app?.close();
  await service?.close();
  await sound?.close();
});

test('speech from the pipe microphone becomes frames told speech from silence, and a recognised segment', async () => {
  const devices = await app.run(START_CAPTURE);
  assert.equal(devices.length, 1, `one microphone: ${devices}`);
  assert.match(devices[0], /FIFO/);
  await sound.play(fixture('microfono.wav'));
  const result = await app.run(CAPTURE_RESULT, 1);
  // The sentence between quiet stretches: about as many speech frames as it lasts.
  const spoken = speech['microfono.wav'][0].seconds / 0.032;
  assert.ok(result.frames > spoken + 30, `frames: ${result.frames}`);
  assert.ok(result.speech > 0.6 * spoken && result.speech < 1.2 * spoken, `speech frames: ${result.speech} of ${spoken}`);
  assert.ok(result.loudest > -35 && result.loudest < -5, `loudest speech ${result.loudest} dB`);
  assert.ok(result.quietest < -90, `quietest silence ${result.quietest} dB`);
  assert.ok(result.pitched > 10, `frames with a pitch: ${result.pitched}`);
  assert.deepEqual(result.texts, [speech['microfono.wav'][0].text]);
});

test('two sentences with a pause between them make two segments, recognised in order', async () => {
  service.requests.length = 0;
  await app.run(START_CAPTURE);
  await sound.play(fixture('dettato.wav'));
  const result = await app.run(CAPTURE_RESULT, 2);
  assert.deepEqual(result.texts, speech['dettato.wav'].map((s) => s.text));
  assert.deepEqual(service.requests.map((r) => r.status), [200, 200]);
});

test('a spoken answer is recognised whole and measured: its words, its pause, its pitch', async () => {
  service.requests.length = 0;
  await app.run(START_ANSWER);
  await sound.play(fixture('dettato.wav'));
  const answer = await app.run(ANSWER_RESULT);
  const whole = speech['dettato.wav'].map((s) => s.text).join(' ');
  assert.equal(answer.transcript, whole);
  assert.deepEqual(answer.partial, [whole]);
  assert.ok(answer.seconds > 10 && answer.seconds < 15, `seconds: ${answer.seconds}`);
  assert.equal(answer.words, 16);
  assert.ok(answer.pauses >= 1 && answer.longPauses === 0, `pauses ${answer.pauses}, long ${answer.longPauses}`);
  assert.ok(answer.speaking > 5 && answer.speaking < 8, `speaking ${answer.speaking} s`);
  assert.ok(answer.pitchHz > 70 && answer.pitchHz < 250, `pitch ${answer.pitchHz} Hz`);
  assert.ok(Number.isInteger(answer.uncertainty), `uncertainty ${answer.uncertainty}`);
});

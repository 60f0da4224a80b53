// Real capture in the application's window: speech played into the test sound server's pipe
// microphone reaches the page as 32 ms frames, speech told from silence, and the segment it
// makes is recognised by a transcription fake on the loopback interface through the shell's proxy.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { startApp } from './harness.mjs';
import { startSoundServer } from './soundServer.mjs';
import { bundleForPage } from '../../web/tests/browser/page-bundle.mjs';
import { startSpeechServiceFake } from '../../web/tests/browser/speechServiceFake.mjs';

const FIXTURES = path.join(path.dirname(new URL(import.meta.url).pathname), 'fixtures/voice');

// Captures with segmentation on; the first segment goes to the Groq fake.
const CAPTURE_AND_RECOGNISE = `
  const { captureMicrophone, transcribeSegment, TRANSCRIPTION_ENDPOINTS, useAppSettings, DEFAULT_APP_SETTINGS } = window.ScriptorVoice;
  TRANSCRIPTION_ENDPOINTS.groq = args[0];
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, groqKey: 'test-key' }, loaded: true });
  const segments = [];
  const capture = await captureMicrophone({ onSegment: (pcm) => segments.push(pcm) });
  window.voiceRun = { capture, segments, devices: (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === 'audioinput').map((d) => d.label) };
  return window.voiceRun.devices;
`;

const RESULT = `
  const { capture, segments } = window.voiceRun;
  for (let i = 0; i < 200 && segments.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
  await capture.stop();
  const text = segments.length ? await window.ScriptorVoice.transcribeSegment(segments[0], 'it') : null;
  const speech = capture.frames.filter((f) => f.speech);
  const silent = capture.frames.filter((f) => !f.speech);
  return {
    frames: capture.frames.length,
    speech: speech.length,
    loudest: Math.max(...speech.map((f) => f.db)),
    quietest: Math.min(...silent.map((f) => f.db)),
    pitched: speech.filter((f) => f.f0 !== null).length,
    segments: segments.map((s) => s.length / 16000),
    text,
  };
`;

test('speech from the pipe microphone becomes frames and a recognised segment', async () => {
  const sound = await startSoundServer();
  const speech = JSON.parse(await readFile(path.join(FIXTURES, 'speech.json'), 'utf8'));
  const said = speech['microfono.wav'][0];
  const service = await startSpeechServiceFake({ [said.seconds]: said.text, 30: 'troppo lungo' });
  const script = await bundleForPage('tests/browser/voice-entry.ts', 'ScriptorVoice');
  const app = await startApp({ env: { ...sound.env, SCRIPTOR_TEST_REAL_CAPTURE: '1' } });
  try {
    await app.run(`${script}\nwindow.ScriptorVoice = ScriptorVoice;`);
    const devices = await app.run(CAPTURE_AND_RECOGNISE, service.url);
    assert.equal(devices.length, 1, `one microphone: ${devices}`);
    assert.match(devices[0], /FIFO/);
    await sound.play(path.join(FIXTURES, 'microfono.wav'));
    const result = await app.run(RESULT);
    // About 4 s were played: 2.3 s of speech between quiet stretches.
    assert.ok(result.frames > 100, `frames: ${result.frames}`);
    assert.ok(result.speech > 30 && result.speech < 100, `speech frames: ${result.speech}`);
    assert.ok(result.loudest > -35 && result.loudest < -5, `loudest speech ${result.loudest} dB`);
    assert.ok(result.quietest < -90, `quietest silence ${result.quietest} dB`);
    assert.ok(result.pitched > 10, `frames with a pitch: ${result.pitched}`);
    assert.equal(result.segments.length, 1, `segments: ${result.segments}`);
    assert.equal(result.text, said.text);
    assert.deepEqual(service.requests.map((r) => [r.path, r.status]), [['/openai/v1/audio/transcriptions', 200]]);
  } finally {
    await app.close();
    await service.close();
    await sound.close();
  }
});

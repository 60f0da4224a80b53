// Dictation and the microphone test in the real window, with real capture: recorded speech is
// played into the test sound server's pipe microphone, and a stand-in for the recognition services
// on the loopback interface answers through the shell's proxy.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { startApp } from './harness.mjs';
import { startSoundServer } from './soundServer.mjs';
import { bundleForPage } from '../../web/tests/browser/page-bundle.mjs';
import { speechServiceFake } from '../../web/tests/browser/speechServiceFake.mjs';
import { startServiceStandIn } from './serviceStandIn.mjs';

const FIXTURES = path.join(path.dirname(new URL(import.meta.url).pathname), 'fixtures/voice');
const KEY = 'test-key';

/** The sound server, the app on it with real capture, the page bundle and a fake hearing `said`. */
async function withVoiceWindow(said, body) {
  const sound = await startSoundServer();
  const service = speechServiceFake(Object.fromEntries(said.map(({ seconds, text }) => [seconds, text])), KEY);
  const standIn = await startServiceStandIn(['api.groq.com', 'api.openai.com'], service.handle);
  const script = await bundleForPage('tests/browser/dictation-entry.ts', 'ScriptorDictation');
  const app = await startApp({ env: { ...sound.env, ...standIn.env, SCRIPTOR_TEST_REAL_CAPTURE: '1' } });
  try {
    await app.run(`${script}\nwindow.ScriptorDictation = ScriptorDictation;`);
    await app.run('window.ScriptorDictation.useSpeechKey(args[0]);', KEY);
    await body({ app, sound, service });
  } finally {
    await app.close();
    await standIn.close();
    await sound.close();
  }
}

const speech = JSON.parse(await readFile(path.join(FIXTURES, 'speech.json'), 'utf8'));

test('the microphone test hears the recording and says what it understood', async () => {
  const said = speech['microfono.wav'];
  await withVoiceWindow(said, async ({ app, sound, service }) => {
    await app.run(`
      window.ScriptorDictation.mountMicrophoneTest();
      for (let i = 0; i < 100 && !document.querySelector('#voice-test-microphone button'); i++) await new Promise((r) => setTimeout(r, 50));
      document.querySelector('#voice-test-microphone button').click();
    `);
    await sound.play(path.join(FIXTURES, 'microfono.wav'));
    const shown = await app.waitFor(() => app.run('return document.querySelector("#voice-test-microphone .voice-test-result")?.textContent ?? null;'), 15000);
    assert.equal(shown, `Il microfono funziona. Ho capito: «${said[0].text}»`);
    assert.deepEqual(service.requests.map((r) => [r.path, r.status]), [['/openai/v1/audio/transcriptions', 200]]);
  });
});

test('dictating two sentences inserts two segments in order, and "nuovo paragrafo" starts a new paragraph', async () => {
  const said = speech['dettato.wav'];
  await withVoiceWindow(said, async ({ app, sound, service }) => {
    await app.run(`
      const voice = window.ScriptorDictation;
      window.dictationEditor = voice.openChapter('Inizio.');
      await voice.startDictation();
      return voice.useDictation.getState();
    `);
    await sound.play(path.join(FIXTURES, 'dettato.wav'));
    const result = await app.run(`
      const voice = window.ScriptorDictation;
      const idle = () => voice.useDictation.getState().busy === 0;
      for (let i = 0; i < 40; i++) await new Promise((r) => setTimeout(r, 50));
      voice.stopDictation();
      for (let i = 0; i < 200 && !idle(); i++) await new Promise((r) => setTimeout(r, 50));
      return { paragraphs: voice.paragraphs(window.dictationEditor), state: voice.useDictation.getState() };
    `);
    assert.equal(result.state.error, null);
    assert.deepEqual(service.requests.map((r) => r.status), [200, 200]);
    assert.deepEqual(result.paragraphs, ['Inizio. La tesi studia le città.', 'Le conclusioni arrivano alla fine del lavoro di ricerca.']);
  });
});

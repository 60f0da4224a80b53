// The quiz in the real window: the examiner's questions and the grading come from a fake
// OpenAI-compatible service on the loopback interface, reached through the shell's HTTP proxy,
// the service's address being the one in the settings. A spoken answer is recorded from the test
// sound server's pipe microphone and recognised by a stand-in for the Groq service's own host.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { startChatServiceFake } from './chatServiceFake.mjs';
import { pageUntil, startApp } from './harness.mjs';
import { startServiceStandIn } from './serviceStandIn.mjs';
import { startSoundServer } from './soundServer.mjs';
import { speechServiceFake } from '../../web/tests/browser/speechServiceFake.mjs';

const FIXTURES = path.join(path.dirname(new URL(import.meta.url).pathname), 'fixtures/voice');
const SPEECH_KEY = 'gsk-local';

const QUESTIONS = { questions: [{ question: 'Quali fonti regge la ricerca sul porto?', points: ['i registri portuali'], chapter: 'Il porto' }] };
const GRADE = { score: '7.5', verdict: 'Chiara ma incompleta.', good: ['i registri'], missing: ['i censimenti'], tip: 'Cita i censimenti del 1951.' };

// The examiner's system message tells grading from question making.
const examiner = (body) => JSON.stringify(body.messages?.[0]?.content.includes('fair but demanding') ? GRADE : QUESTIONS);

const paragraph = (id, text) => ({ type: 'paragraph', attrs: { id }, content: [{ type: 'text', text }] });
const THESIS = {
  format: 'scriptor', version: 1, id: 'tesiquiz01', meta: { title: 'Il porto' },
  chapters: [{
    id: 'capitolo01', title: 'Il porto', numbered: true,
    content: { type: 'doc', content: [
      paragraph('p1', 'La ricerca ricostruisce i traffici del porto di Genova nel secondo dopoguerra attraverso i registri portuali inediti.'),
      paragraph('p2', 'I censimenti del 1951 mostrano come la manodopera portuale sia cresciuta più in fretta della popolazione cittadina.'),
    ] },
  }],
};

const PAGE_HELPERS = `
  const button = (label) => [...document.querySelectorAll('button')].find((b) => b.textContent === label);
  ${pageUntil(15000)}
`;

const openQuiz = `
  document.querySelector('.modal [data-modal-close]')?.click();
  await until(() => !document.querySelector('.modal'));
  [...document.querySelectorAll('.menu-item')].find((b) => b.textContent === 'Interrogazione').click();
  (await until(() => button('Fammi le domande'))).click();
  await until(() => document.querySelector('.quiz-question'));
`;

let chat;
let sound;
let speech;
let standIn;
let app;
let said;

before(async () => {
  said = JSON.parse(await readFile(path.join(FIXTURES, 'speech.json'), 'utf8'))['microfono.wav'][0];
  chat = await startChatServiceFake(examiner);
  const base = `http://127.0.0.1:${chat.server.address().port}/v1/`;
  sound = await startSoundServer();
  speech = speechServiceFake({ [said.seconds]: said.text }, SPEECH_KEY);
  standIn = await startServiceStandIn(['api.groq.com', 'api.openai.com'], speech.handle);
  app = await startApp({
    env: { ...sound.env, ...standIn.env, SCRIPTOR_TEST_REAL_CAPTURE: '1' },
    setup: async (dirs) => {
      await writeFile(path.join(dirs.root, 'porto.scriptor'), JSON.stringify(THESIS));
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify({
        spellcheck: 'off', assistantAi: 'openai', openaiBaseUrl: base, openaiKey: 'sk-local', openaiModel: 'fake-model', groqKey: SPEECH_KEY,
      }));
    },
    args: (dirs) => [path.join(dirs.root, 'porto.scriptor')],
  });
  assert.ok(await app.waitFor(() => app.run("return !!document.querySelector('.side-menu .chapter-row');"), 15000));
});

after(async () => {
  await app?.close();
  await standIn?.close();
  await sound?.close();
  chat?.server.close();
});

// The shell's proxy, not the page, makes the requests: it names the application.
const SENT = ['/v1/chat/completions', 'Bearer sk-local', 'Scriptor (thesis writing app)', 'fake-model'];
const proxied = (requests) => requests.map((r) => [r.url, r.headers.authorization, r.headers['user-agent'], r.body.model]);

test('a written answer is graded by the AI examiner through the real proxy', async () => {
  const { requests } = chat;
  requests.length = 0;
  const shown = await app.run(
    `${PAGE_HELPERS}
     ${openQuiz}
     button('Per iscritto').click();
     const area = await until(() => document.querySelector('.modal textarea'));
     const question = document.querySelector('.quiz-question').textContent;
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, 'I registri portuali inediti.');
     area.dispatchEvent(new Event('input', { bubbles: true }));
     (await until(() => { const b = button('Valuta la risposta'); return b && !b.disabled && b; })).click();
     const evaluation = await until(() => document.querySelector('.quiz-evaluation'));
     return { question, evaluation: evaluation.querySelector('strong').textContent };`,
  );
  assert.deepEqual(shown, { question: QUESTIONS.questions[0].question, evaluation: '7.5/10 · Chiara ma incompleta.' });
  assert.deepEqual(proxied(requests), [SENT, SENT]);
  // The examiner reads the thesis to ask, and the question and the answer to grade.
  assert.match(requests[0].body.messages[1].content, /registri portuali inediti/);
  assert.match(requests[1].body.messages[1].content, /Quali fonti regge la ricerca sul porto\?[\s\S]*Student's answer: «I registri portuali inediti\.»/);
});

const run = promisify(execFile);

// The microphone is open once the app's recording stream reaches the sound server.
async function microphoneOpen() {
  for (let i = 0; i < 200; i++) {
    const { stdout } = await run('pactl', ['list', 'short', 'source-outputs'], { env: { ...process.env, ...sound.env } });
    if (stdout.trim()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('the app never opened the microphone');
}

test('a spoken answer is recognised, graded as spoken, and shown with its delivery', async () => {
  const { requests } = chat;
  requests.length = 0;
  speech.requests.length = 0;
  const voice = await app.run(
    `${PAGE_HELPERS}
     ${openQuiz}
     const spoken = button('A voce').getAttribute('aria-pressed');
     button('Rispondi').click();
     await until(() => button('Ho finito di rispondere'));
     return spoken;`,
  );
  // With a recognition engine the quiz starts on spoken answers.
  assert.equal(voice, 'true');
  await microphoneOpen();
  await sound.play(path.join(FIXTURES, 'microfono.wav'));
  const shown = await app.run(
    `${PAGE_HELPERS}
     button('Ho finito di rispondere').click();
     const evaluation = await until(() => document.querySelector('.quiz-evaluation'));
     const gauge = document.querySelector('.quiz-result .delivery-report .delivery-gauge-bar');
     return {
       answer: document.querySelector('.quiz-result > p').textContent,
       evaluation: evaluation.querySelector('strong').textContent,
       uncertainty: gauge && Number(gauge.getAttribute('aria-valuenow')),
       error: document.querySelector('.modal .error')?.textContent ?? null,
     };`,
  );
  assert.equal(shown.error, null);
  assert.equal(shown.answer, said.text);
  assert.equal(shown.evaluation, '7.5/10 · Chiara ma incompleta.');
  assert.ok(Number.isInteger(shown.uncertainty) && shown.uncertainty >= 0 && shown.uncertainty <= 100, `uncertainty ${shown.uncertainty}`);
  // One recording, one recognition through the Groq service's host.
  assert.deepEqual(speech.requests.map((r) => [r.path, r.status]), [['/openai/v1/audio/transcriptions', 200]]);
  assert.deepEqual(proxied(requests), [SENT, SENT]);
  // The examiner grades the transcript, told it was spoken, with the measured delivery.
  const graded = requests[1].body.messages[1].content;
  assert.ok(graded.includes(`Student's answer, transcribed from speech: «${said.text}»`), graded);
  assert.match(graded, /Measured delivery: rate \d+ words per minute, [\d.]+ filler words per minute, [\d.]+ hedging expressions per 100 words, uncertainty index \d+\/100\./);
});

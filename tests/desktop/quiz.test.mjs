// The quiz with written answers in the real window: the examiner's questions and the grading
// come from a fake OpenAI-compatible service on the loopback interface, reached through the
// shell's HTTP proxy, the service's address being the one in the settings.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { startChatServiceFake } from './chatServiceFake.mjs';
import { pageUntil, startApp } from './harness.mjs';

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

test('a written answer is graded by the AI examiner through the real proxy', async () => {
  const { server, requests } = await startChatServiceFake(examiner);
  const base = `http://127.0.0.1:${server.address().port}/v1/`;
  const app = await startApp({
    setup: async (dirs) => {
      await writeFile(path.join(dirs.root, 'porto.scriptor'), JSON.stringify(THESIS));
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify({
        spellcheck: 'off', assistantAi: 'openai', openaiBaseUrl: base, openaiKey: 'sk-local', openaiModel: 'fake-model',
      }));
    },
    args: (dirs) => [path.join(dirs.root, 'porto.scriptor')],
  });
  try {
    assert.ok(await app.waitFor(() => app.run("return !!document.querySelector('.side-menu .chapter-row');"), 15000));
    const shown = await app.run(
      `${PAGE_HELPERS}
       [...document.querySelectorAll('.menu-item')].find((b) => b.textContent === 'Interrogazione').click();
       (await until(() => button('Fammi le domande'))).click();
       const area = await until(() => document.querySelector('.modal textarea'));
       const question = document.querySelector('.quiz-question').textContent;
       Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, 'I registri portuali inediti.');
       area.dispatchEvent(new Event('input', { bubbles: true }));
       (await until(() => { const b = button('Valuta la risposta'); return b && !b.disabled && b; })).click();
       const evaluation = await until(() => document.querySelector('.quiz-evaluation'));
       return { question, evaluation: evaluation.querySelector('strong').textContent };`,
    );
    assert.deepEqual(shown, { question: QUESTIONS.questions[0].question, evaluation: '7.5/10 · Chiara ma incompleta.' });
    // The shell's proxy, not the page, makes the requests: it names the application.
    const sent = ['/v1/chat/completions', 'Bearer sk-local', 'Scriptor (thesis writing app)', 'fake-model'];
    assert.deepEqual(requests.map((r) => [r.url, r.headers.authorization, r.headers['user-agent'], r.body.model]), [sent, sent]);
    // The examiner reads the thesis to ask, and the question and the answer to grade.
    assert.match(requests[0].body.messages[1].content, /registri portuali inediti/);
    assert.match(requests[1].body.messages[1].content, /Quali fonti regge la ricerca sul porto\?[\s\S]*I registri portuali inediti\./);
  } finally {
    await app.close();
    server.close();
  }
});

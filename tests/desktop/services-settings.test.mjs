// The "Prova" of an OpenAI-compatible service in the application settings reaches a
// fake service on the loopback interface through the shell's HTTP proxy.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { startChatServiceFake } from './chatServiceFake.mjs';
import { pageUntil, startApp } from './harness.mjs';

// Answers a chat completion by echoing each numbered segment of the user message.
const echoSegments = (body) => [...(body.messages?.[1]?.content ?? '').matchAll(/<seg n="(\d+)">(.*?)<\/seg>/g)]
  .map((m) => `<seg n="${m[1]}">EN: ${m[2]}</seg>`).join('\n');

// Page-side helpers: React inputs take a value through the native setter and an input event.
const PAGE_HELPERS = `
  const field = (label) => [...document.querySelectorAll('.field')].find((f) => f.textContent.startsWith(label));
  const type = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  ${pageUntil(10000)}
`;

test('the OpenAI-compatible test answers through the real proxy', async () => {
  const { server, requests } = await startChatServiceFake(echoSegments);
  const app = await startApp();
  try {
    const base = `http://127.0.0.1:${server.address().port}/v1/`;
    const text = await app.run(
      `${PAGE_HELPERS}
       const open = await until(() => document.querySelector('.start-tools button'));
       open.click();
       const service = await until(() => field('Servizio compatibile con OpenAI'));
       const [url, key, model] = service.querySelectorAll('input');
       type(url, args[0]);
       type(key, 'sk-local');
       type(model, 'fake-model');
       const test = [...service.querySelectorAll('button')].find((b) => b.textContent === 'Prova');
       await until(() => !test.disabled);
       test.click();
       const result = await until(() => service.querySelector('.service-test.ok, .service-test.error'));
       return result.className + ' | ' + result.textContent;`,
      base,
    );
    assert.equal(text, 'service-test ok | EN: La tesi analizza la mobilità dolce nelle città italiane.');
    assert.equal(requests.length, 1);
    assert.equal(requests[0].url, '/v1/chat/completions');
    assert.equal(requests[0].headers.authorization, 'Bearer sk-local');
    assert.equal(requests[0].headers['user-agent'], 'Scriptor (thesis writing app)');
    assert.equal(requests[0].body.model, 'fake-model');
  } finally {
    await app.close();
    server.close();
  }
});

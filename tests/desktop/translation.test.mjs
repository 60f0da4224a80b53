// Background translation in the real window: the "Solo IA" engine reaches an OpenAI-compatible
// stand-in on the loopback interface through the shell's proxy; the saved thesis file holds the
// translation with the hash of its source, and a 429 of the service stops translation with its alert.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { startApp } from './harness.mjs';

const KEY_CONTROL = '\uE009';
const KEY_END = '\uE010';
const KEYS_RELEASE = '\uE000';

// Answers each numbered segment with "EN: " in front, or 429 once told to.
function startFakeChatService() {
  const state = { requests: 0, limited: false };
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      state.requests++;
      if (state.limited) {
        res.writeHead(429, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ error: { message: 'Rate limit reached', type: 'requests' } }));
        return;
      }
      const user = JSON.parse(body).messages?.[1]?.content ?? '';
      const reply = [...user.matchAll(/<seg n="(\d+)">(.*?)<\/seg>/gs)].map((m) => `<seg n="${m[1]}">EN: ${m[2]}</seg>`).join('\n');
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ choices: [{ message: { content: reply } }] }));
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, state })));
}

// The block's identity as the thesis file records it: 32-bit FNV-1a, in base 36, of its JSON
// with sorted keys and without its id.
function fnv1a(text) {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619);
  return (hash >>> 0).toString(36);
}

const SOURCE = 'La tesi studia le città italiane.';

async function thesisFile(folder) {
  const file = path.join(folder, 'Tesi.scriptor');
  const content = { type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'par0000001' }, content: [{ type: 'text', text: SOURCE }] }] };
  await writeFile(
    file,
    JSON.stringify({
      format: 'scriptor',
      version: 1,
      id: 'tesi000001',
      meta: {
        title: 'Città',
        languages: { primary: 'it', secondary: ['en'] },
        translation: { auto: true, engine: 'ai', reviser: 'off', combine: false },
      },
      chapters: [{ id: 'cap0000001', title: 'Introduzione', numbered: false, content }],
    }),
  );
  return file;
}

const pageText = (app) => app.run('return document.body.innerText;');

test('"Solo IA" translates through the proxy, the saved file holds the source hash, and a 429 stops it', async () => {
  const { server, state } = await startFakeChatService();
  const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-translation-'));
  const file = await thesisFile(folder);
  const app = await startApp({
    args: [file],
    setup: async (dirs) => {
      const { mkdir } = await import('node:fs/promises');
      await mkdir(dirs.appData, { recursive: true });
      const settings = { openaiBaseUrl: `http://127.0.0.1:${server.address().port}/v1`, openaiKey: 'sk-local', openaiModel: 'fake-model' };
      await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify(settings));
    },
  });
  try {
    const pill = () => app.run('return [...document.querySelectorAll(".language-pill")].map((p) => p.textContent).join(" | ");');
    const translated = await app.waitFor(async () => (await pill().catch(() => '')).includes('EN 100%'), 20_000);
    assert.ok(translated, `the English pill never reached 100 %: ${await pill()}`);

    const editor = await app.element('.thesis-body');
    await app.webdriver('POST', `/element/${editor}/click`, {});
    await app.webdriver('POST', `/element/${editor}/value`, { text: `${KEY_CONTROL}s${KEYS_RELEASE}` });
    const saved = await app.waitFor(async () => (await readFile(file, 'utf8')).includes('"translations"'), 5000);
    assert.ok(saved, 'the thesis file was not saved with its translations');
    const project = JSON.parse(await readFile(file, 'utf8'));
    const english = project.chapters[0].translations.en;
    assert.equal(english.title, 'EN: Introduzione');
    assert.equal(english.titleManual, false);
    const block = english.blocks.par0000001;
    assert.equal(block.hash, fnv1a(JSON.stringify({ content: [{ text: SOURCE, type: 'text' }], type: 'paragraph' })));
    assert.equal(block.manual, false);
    assert.deepEqual(block.nodes.map((node) => node.content.map((child) => child.text).join('')), [`EN: ${SOURCE}`]);
    assert.equal(project.metaTranslations.en.title.text, 'EN: Città');

    state.limited = true;
    const before = state.requests;
    await app.webdriver('POST', `/element/${editor}/value`, { text: `${KEY_END} Poi cambia.` });
    const stopped = await app.waitFor(async () => (await pageText(app)).includes('Traduzione ferma: limite gratuito di oggi raggiunto'), 15_000);
    assert.ok(stopped, `no stop shown:\n${await pageText(app)}`);
    assert.ok(state.requests > before);
    assert.match(await pageText(app), /Come risolvere/);
  } finally {
    await app.close();
    server.close();
    await rm(folder, { recursive: true, force: true });
  }
});

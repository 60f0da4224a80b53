// End-to-end checks that the window keeps the application's page: links leave for the
// desktop, frame-only addresses never take the main frame, foreign documents get no bridge, stored markup runs nothing, and a page that
// no longer answers cannot hold the window open.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { recordingHandler, startApp } from './harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function withApp(options, body) {
  const app = await startApp(options);
  try {
    await body(app);
  } finally {
    await app.close();
  }
}

async function loopbackServer() {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    res.setHeader('Content-Type', 'text/html').end('<title>altro</title><p>altro</p>');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => server.close() };
}

// The desktop's web browser, as the test home's default handler: it writes down what it is given.
const recordingBrowser = (dirs) => recordingHandler(dirs, ['x-scheme-handler/http', 'x-scheme-handler/https']);

const readOpened = (file) => readFile(file, 'utf8').catch(() => '');

async function clickElement(app, selector) {
  const found = await app.webdriver('POST', '/element', { using: 'css selector', value: selector });
  await app.webdriver('POST', `/element/${Object.values(found)[0]}/click`, {});
}

const frontEndShown = (app) => app.waitFor(() => app.run("return document.getElementById('root').childElementCount > 0;"));

test('a plain link outside the editor opens on the desktop and the window keeps its page', async () => {
  const server = await loopbackServer();
  let opened;
  try {
    await withApp({ setup: async (dirs) => (opened = await recordingBrowser(dirs)) }, async (app) => {
      await frontEndShown(app);
      const start = await app.run('return location.href;');
      const target = `${server.url}pagina?x=1`;
      await app.run(
        `const link = document.createElement('a');
         link.id = 'probe'; link.href = args[0]; link.textContent = 'sito';
         link.style.cssText = 'position:fixed;left:10px;top:10px;z-index:99999;font-size:40px;background:#fff';
         document.body.append(link);`,
        target,
      );
      await clickElement(app, '#probe');
      assert.equal(await app.waitFor(async () => (await readOpened(opened)).includes(target)), true);
      assert.equal(await app.run('return location.href;'), start);
      assert.equal(await app.run('return !!window.__SCRIPTOR__;'), true);
      assert.deepEqual(server.requests, [], 'the window itself never loads the address');
    });
  } finally {
    server.close();
  }
});

test('the main frame cannot be sent to the video host or to a blob the page made', async () => {
  const addresses = {
    'the video host': "'https://www.youtube-nocookie.com/embed/abc'",
    'a page-made HTML blob': "URL.createObjectURL(new Blob(['<title>altro</title><p>altro</p>'], { type: 'text/html' }))",
  };
  await withApp({}, async (app) => {
    await frontEndShown(app);
    const start = await app.run('return location.href;');
    for (const [name, address] of Object.entries(addresses)) {
      await app.run(`setTimeout(() => { location.href = ${address}; }, 0);`);
      // Past the time an offline lookup takes to fail and show an error page in its place.
      await sleep(1500);
      const kept = await app.run("return [location.href, !!window.__SCRIPTOR__, document.getElementById('root')?.childElementCount > 0];");
      assert.deepEqual(kept, [start, true, true], name);
    }
  });
});

test('frames of other origins are not loaded and never get the bridge', async () => {
  const server = await loopbackServer();
  try {
    await withApp({ frontEnd: false }, async (app) => {
      const frames = await app.run(
        `const host = document.documentElement;
         const add = (src) => new Promise((resolve) => {
           const frame = document.createElementNS('http://www.w3.org/1999/xhtml', 'iframe');
           frame.src = src;
           host.append(frame);
           setTimeout(() => {
             let bridge = 'unreachable';
             try { bridge = frame.contentWindow.__SCRIPTOR__ === undefined ? 'absent' : 'present'; } catch {}
             resolve(bridge);
           }, 500);
         });
         return [await add(args[0]), await add('data:text/html,<script>parent.postMessage(1, "*")</script>')];`,
        server.url,
      );
      assert.ok(frames.every((bridge) => bridge !== 'present'), JSON.stringify(frames));
      assert.deepEqual(server.requests, [], 'the foreign frame is not even asked for');
    });
  } finally {
    server.close();
  }
});

test('markup stored in a thesis is shown as text and runs nothing', async () => {
  const trap = (name) => `<img src=x onerror="window.__ran=(window.__ran||[]).concat('${name}')"><script>window.__ran=(window.__ran||[]).concat('${name}-script')</script>`;
  const thesis = (dirs) => path.join(dirs.root, 'trappola.scriptor');
  const setup = async (dirs) => {
    const text = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: trap('text') }] }] };
    await writeFile(
      thesis(dirs),
      JSON.stringify({
        format: 'scriptor',
        version: 1,
        id: 'tesi000002',
        meta: { title: trap('title'), author: trap('author') },
        chapters: [{ id: 'cap0000002', title: trap('chapter'), numbered: false, content: text }],
        notes: [{ id: 'nota000001', text: trap('note') }],
        sources: [{ id: 'fonte00001', title: trap('source'), authors: [trap('source-author')] }],
      }),
    );
  };
  await withApp({ setup, args: (dirs) => [thesis(dirs)] }, async (app) => {
    const shown = await app.waitFor(() => app.run("return document.body.innerText.includes('onerror');"), 8000);
    assert.equal(shown, true, 'the thesis is open with its title shown as text');
    await sleep(500);
    assert.deepEqual(await app.run('return window.__ran ?? [];'), []);
  });
});

function windowNames() {
  return execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
}

test('a page that no longer answers is passed by a native question after the grace', async () => {
  const env = { SCRIPTOR_TEST_CLOSE_GRACE_MS: '300', LANGUAGE: 'de' };
  // A page that takes the request is never passed over, however late the next attempt.
  await withApp({ frontEnd: false, env }, async (app) => {
    await app.record('scriptor://close-requested');
    const pid = await app.pid();
    for (let attempt = 1; attempt <= 2; attempt += 1) {
      process.kill(pid, 'SIGTERM');
      assert.equal(await app.waitFor(async () => (await app.events('scriptor://close-requested')).length === attempt), true);
      await sleep(500);
    }
    assert.doesNotMatch(windowNames(), /Scriptor reagiert nicht/);
  });
  await withApp({ frontEnd: false, env }, async (app) => {
    const pid = await app.pid();
    await app.run('setTimeout(() => { for (;;) {} }, 200);');
    await sleep(400);
    process.kill(pid, 'SIGTERM');
    await sleep(100);
    assert.doesNotMatch(windowNames(), /Scriptor reagiert nicht/, 'not before the grace');
    await sleep(400);
    process.kill(pid, 'SIGTERM');
    const asked = await app.waitFor(() => /"Scriptor reagiert nicht"/.test(windowNames()), 3000);
    assert.equal(asked, true, windowNames());
    assert.equal(await app.exitStatus(200), null, 'the app waits for the answer');
  });
});

// End-to-end checks of the desktop shell: commands, the service gate, the close
// protocol, the single-instance hand-off and the asset protocol.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdir, symlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';

import { startApp } from './harness.mjs';

// Most checks look at the shell alone, on a page of its origin without the front end.
async function withApp(options, body) {
  const app = await startApp({ frontEnd: false, ...options });
  try {
    await body(app);
  } finally {
    await app.close();
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('commands answer the page, synchronous and asynchronous', async () => {
  const server = createServer((req, res) => res.end(`hello ${req.method}`));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  try {
    await withApp({}, async (app) => {
      assert.equal(await app.invoke('selftest_target'), null);
      assert.deepEqual(await app.invoke('paths_exist', { paths: ['/', app.dirs.root] }), [false, false]);
      const url = `http://127.0.0.1:${server.address().port}/`;
      const answer = await app.invoke('http_request', { method: 'GET', url, headers: [] });
      assert.equal(answer.status, 200);
      assert.equal(answer.body, 'hello GET');
      await assert.rejects(app.invoke('no_such_command'), { message: 'Command no_such_command not found' });
      await assert.rejects(app.invoke('read_text_file', {}), { message: /read_text_file.*path/ });

      assert.equal(await app.invoke('selftest_log', { message: 'ok' }), null);
      assert.match(await app.stderr(), /^\[selftest\] ok$/m);
    });
  } finally {
    server.close();
  }
});

test('downloads from a server that trickles leave other requests answering at once', async () => {
  // One byte every 100 ms of a 4000-byte answer: each download would last minutes.
  const requests = [];
  const trickle = createServer((req, res) => {
    requests.push(req);
    res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': 4000 });
    const timer = setInterval(() => res.write('x'), 100);
    res.on('close', () => clearInterval(timer));
  });
  const healthy = createServer((req, res) => res.end('pronto'));
  await Promise.all([trickle, healthy].map((server) => new Promise((r) => server.listen(0, '127.0.0.1', r))));
  try {
    await withApp({}, async (app) => {
      const slowUrl = `http://127.0.0.1:${trickle.address().port}/`;
      const started = await app.run(
        `window.__downloads = Array.from({ length: 48 }, () =>
           window.__SCRIPTOR__.invoke('fetch_url', { url: args[0] }).then(() => 'finished', (e) => e.message));
         return window.__downloads.length;`,
        slowUrl,
      );
      assert.equal(started, 48);
      for (let waited = 0; requests.length < 48 && waited < 10000; waited += 50) await sleep(50);
      assert.equal(requests.length, 48, 'all downloads are under way at once');
      const elapsed = await app.run(
        `const start = performance.now();
         const answer = await window.__SCRIPTOR__.invoke('http_request', { method: 'GET', url: args[0], headers: [] });
         if (answer.body !== 'pronto') throw new Error('unexpected answer ' + answer.body);
         return performance.now() - start;`,
        `http://127.0.0.1:${healthy.address().port}/`,
      );
      assert.ok(elapsed < 2000, `the request took ${elapsed} ms beside the downloads`);

      trickle.close();
      for (const req of requests) req.socket.destroy();
      const ended = await app.run('return await Promise.all(window.__downloads);');
      assert.ok(ended.every((message) => message.startsWith('network error: ')), ended.join(' | '));
    });
  } finally {
    if (trickle.listening) trickle.close();
    healthy.close();
  }
});

test('calls without this launch\'s key are refused, and a script cannot take the page to another origin', async () => {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    res.setHeader('Content-Type', 'text/html').end('<title>altro</title>');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  try {
    await withApp({}, async (app) => {
      const raw = (message) => app.run('return await window.webkit.messageHandlers.scriptor.postMessage(args[0]);', message);
      await assert.rejects(raw({ key: '0'.repeat(32), name: 'selftest_target', args: {} }), /invalid invoke key/);
      await assert.rejects(raw({ name: 'selftest_target', args: {} }), /invalid invoke key/);

      const start = await app.run('return location.href;');
      const foreign = `http://127.0.0.1:${server.address().port}/`;
      for (const how of ['location.replace(args[0])', 'location.href = args[0]', "window.open(args[0], '_self')"]) {
        await app.run(`setTimeout(() => ${how}, 0);`, foreign);
        await sleep(300);
        assert.equal(await app.run('return location.href;'), start, how);
      }
      assert.deepEqual(requests, [], 'the foreign page is not even asked for');
      assert.equal(await app.invoke('selftest_target'), null);
    });
  } finally {
    server.close();
  }
});

test('framework services pass the permission gate or are refused', async () => {
  await withApp({}, async (app) => {
    assert.equal(await app.invoke('app:version'), '0.13.1');
    assert.equal(await app.invoke('app:identifier'), 'app.scriptor.desktop');
    assert.equal(await app.invoke('path:resolve_directory', { directory: 'AppData' }), app.dirs.appData);
    assert.equal(await app.invoke('path:join', { paths: ['/a', 'b/../c', 'd.txt'] }), '/a/c/d.txt');
    assert.equal(await app.invoke('window:title'), 'Scriptor');
    assert.equal(await app.invoke('window:is_maximized'), false);
    await assert.rejects(app.invoke('window:set_title', { title: 'x' }), /not allowed/);
    await assert.rejects(app.invoke('opener:open_url', { url: 'file:///etc/passwd' }), /not allowed/);
    await assert.rejects(app.invoke('shell:execute', {}), /unknown service family/);
    await assert.rejects(app.invoke('menu:new', {}), /not supported on this platform/);
    await app.run("document.title = 'Tesi di laurea';");
    assert.equal(await app.waitFor(async () => (await app.invoke('window:title')) === 'Tesi di laurea'), true);
    // The bridge object cannot be replaced or extended by the page.
    assert.equal(await app.run('window.__SCRIPTOR__ = null; return Object.isFrozen(window.__SCRIPTOR__);'), true);
  });
});

test('the window opens at 1440 x 920, centred, and cannot be made smaller than 980 x 640', async () => {
  await withApp({}, async (app) => {
    assert.deepEqual(await app.webdriver('GET', '/window/rect'), { x: 240, y: 80, width: 1440, height: 920 });
    assert.deepEqual(await app.invoke('window:inner_size'), { width: 1440, height: 920 });
    const shrunk = await app.webdriver('POST', '/window/rect', { width: 500, height: 400 });
    assert.deepEqual([shrunk.width, shrunk.height], [980, 640]);
  });
});

test('close and exit requests are refused until confirm_exit, which ends with status 0', async () => {
  await withApp({}, async (app) => {
    await app.record('scriptor://close-requested');
    await app.run('window.close();');
    assert.deepEqual(await app.waitFor(async () => (await app.events('scriptor://close-requested')).length === 1), true);
    process.kill(await app.pid(), 'SIGTERM');
    assert.equal(await app.waitFor(async () => (await app.events('scriptor://close-requested')).length === 2), true);
    assert.equal(await app.exitStatus(300), null, 'the app must still run');

    await app.run("setTimeout(() => window.__SCRIPTOR__.invoke('confirm_exit'), 50);");
    assert.equal(await app.exitStatus(), 0);
  });
});

test('with the front end and no thesis open, closing the window ends the app with status 0', async () => {
  await withApp({ frontEnd: true }, async (app) => {
    await app.waitFor(() => app.run("return document.getElementById('root').childElementCount > 0;"));
    await app.run("setTimeout(() => window.close(), 50);");
    assert.equal(await app.exitStatus(), 0);
  });
});

test('a page that crashed is loaded again, so the window can still be closed', async () => {
  await withApp({ frontEnd: true }, async (app) => {
    await app.waitFor(() => app.run("return document.getElementById('root').childElementCount > 0;"));
    const pid = await app.pid();
    const pages = execFileSync('ps', ['-o', 'pid=,comm=', '--ppid', String(pid)], { encoding: 'utf8' })
      .split('\n')
      .filter((line) => line.includes('WebKitWebProces'))
      .map((line) => Number(line.trim().split(/\s+/)[0]));
    assert.equal(pages.length, 1);
    // The driver's session ends with the page; the app is reached by signals from here on.
    process.kill(pages[0], 'SIGKILL');
    await app.waitFor(async () => /the page ended unexpectedly \(crash\); loading it again/.test(await app.stderr()));
    // Refused until the page is back and has nothing to save; then it confirms.
    let status = null;
    for (let tries = 0; status === null && tries < 20; tries += 1) {
      process.kill(pid, 'SIGTERM');
      status = await app.exitStatus(500);
    }
    assert.equal(status, 0);
  });
});

test('thesis files of a second launch wait for the page, announced by one event', async () => {
  const setup = async (dirs) => {
    await writeFile(path.join(dirs.root, 'Tesi.SCRIPTOR'), '{}');
    await mkdir(path.join(dirs.root, 'folder.scriptor'));
    await writeFile(path.join(dirs.root, 'notes.txt'), 'x');
    await writeFile(path.join(dirs.root, 'a.scriptor'), '{}');
    await writeFile(path.join(dirs.root, 'b.scriptor'), '{}');
  };
  const root = (app, name) => path.join(app.dirs.root, name);
  await withApp(
    { setup },
    async (app) => {
      assert.deepEqual(await app.invoke('take_open_files'), []);
      await app.record('scriptor://open-files');
      const second = await app.launchAgain([
        root(app, 'a.scriptor'),
        root(app, 'notes.txt'),
        root(app, 'folder.scriptor'),
        root(app, 'b.scriptor'),
      ]);
      assert.equal(second.code, 0, second.stderr);
      assert.equal(await app.waitFor(async () => (await app.events('scriptor://open-files')).length > 0), true);
      await sleep(200);
      assert.deepEqual(await app.events('scriptor://open-files'), [null]);
      assert.deepEqual(await app.invoke('take_open_files'), [root(app, 'a.scriptor'), root(app, 'b.scriptor')]);
      assert.deepEqual(await app.invoke('take_open_files'), []);

      const empty = await app.launchAgain([]);
      assert.equal(empty.code, 0);
      await sleep(200);
      assert.equal((await app.events('scriptor://open-files')).length, 1, 'no event without files');

      // A relative name is read in the folder the second launch was started from.
      const relative = await app.launchAgain(['a.scriptor'], { cwd: app.dirs.root });
      assert.equal(relative.code, 0, relative.stderr);
      assert.equal(await app.waitFor(async () => (await app.events('scriptor://open-files')).length === 2), true);
      assert.deepEqual(await app.invoke('take_open_files'), [root(app, 'a.scriptor')]);
    },
  );
});

test('the asset protocol serves model files and nothing outside the models folder', async () => {
  const setup = async (dirs) => {
    await mkdir(path.join(dirs.appData, 'models', 'whisper'), { recursive: true });
    await writeFile(path.join(dirs.appData, 'models', 'whisper', 'tiny.bin'), Buffer.from([1, 2, 3, 4]));
    await writeFile(path.join(dirs.appData, 'settings.json'), '{"secret":1}');
    await symlink(path.join(dirs.appData, 'settings.json'), path.join(dirs.appData, 'models', 'link.json'));
  };
  await withApp({ setup }, async (app) => {
    const fetchAsset = (file) =>
      app.run(
        `const url = 'scriptor-asset://localhost/' + encodeURIComponent(args[0]);
         try {
           const response = await fetch(url);
           return { status: response.status, bytes: [...new Uint8Array(await response.arrayBuffer())] };
         } catch (e) { return { error: String(e) }; }`,
        file,
      );
    const models = path.join(app.dirs.appData, 'models');
    assert.deepEqual(await fetchAsset(path.join(models, 'whisper', 'tiny.bin')), { status: 200, bytes: [1, 2, 3, 4] });
    // Sent as one encoded segment, so the "..", unlike a URL's own dot segments, reaches the shell.
    for (const outside of [`${models}/../settings.json`, path.join(models, 'link.json'), '/etc/passwd']) {
      const answer = await fetchAsset(outside);
      assert.ok(answer.error || answer.status === 403, `${outside} must be refused: ${JSON.stringify(answer)}`);
    }
  });
});

test('links meant for a new window go to the desktop; other clicks are left alone', async () => {
  await withApp({ frontEnd: true }, async (app) => {
    const taken = await app.run(
      `const click = (html, init = {}) => {
         const holder = document.createElement('div');
         holder.innerHTML = html;
         document.body.append(holder);
         const target = holder.querySelector('[data-click]') || holder.firstElementChild;
         let prevented = null;
         // Runs after the shell's own listener; stops any navigation of the test page.
         const after = (e) => { prevented = e.defaultPrevented; e.preventDefault(); };
         window.addEventListener('click', after);
         target.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init }));
         window.removeEventListener('click', after);
         holder.remove();
         return prevented;
       };
       return [
         click('<a href="https://example.org/" target="_blank">x</a>'),
         click('<a href="https://example.org/"><span data-click>inner</span></a>', { ctrlKey: true }),
         click('<a href="mailto:a@b.it">m</a>', { shiftKey: true }),
         click('<a href="tel:+39061234" target="_blank">t</a>'),
         click('<a href="https://example.org/">same window</a>'),
         click('<a href="ftp://example.org/" target="_blank">ftp</a>'),
         click('<a href="https://example.org/" target="_blank">alt</a>', { altKey: true }),
         click('<a href="https://example.org/" target="_blank">meta</a>', { metaKey: true }),
         click('<a href="https://example.org/" target="_blank">middle</a>', { button: 1 }),
       ];`,
    );
    assert.deepEqual(taken, [true, true, true, true, false, false, false, false, false]);
  });
});

test('the page may capture audio from the microphone', async () => {
  await withApp({}, async (app) => {
    const answers = await app.run(
      `const ask = async (constraints) => {
         try {
           const stream = await navigator.mediaDevices.getUserMedia(constraints);
           stream.getTracks().forEach((t) => t.stop());
           return 'granted';
         } catch (e) { return e.name; }
       };
       return ask({ audio: true });`,
    );
    assert.equal(answers, 'granted');
  });
});

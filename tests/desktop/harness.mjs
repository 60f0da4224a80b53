// Drives the built application through WebKitWebDriver for the desktop end-to-end
// tests. Each app gets its own temporary HOME and XDG_DATA_HOME and its own session bus
// (so a second launch can reach it), and runs through a wrapper that records its
// stderr, pid and exit status. An X display must already exist (xvfb-run).
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, readFile, rm, stat, writeFile, chmod } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
export const appBinary = process.env.SCRIPTOR_BIN ?? path.join(repoRoot, 'build', 'scriptor');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A private session bus that starts no services of its own: no portals (whose FUSE
// mount would outlive the test's temporary home) and no accessibility bus.
const BUS_CONFIG = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

export async function startBus(env, configFile) {
  await writeFile(configFile, BUS_CONFIG);
  const bus = spawn('dbus-daemon', [`--config-file=${configFile}`, '--nofork', '--print-address=1'], {
    env,
    stdio: ['ignore', 'pipe', 'ignore'], // the bus and the services it starts are noisy
  });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    bus.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    bus.on('exit', () => reject(new Error('dbus-daemon ended before printing its address')));
  });
  return { bus, address };
}

const WRAPPER = `#!/bin/sh
# Runs the app for the test harness, keeping what the harness reads afterwards.
"$SCRIPTOR_BIN" "$@" 2>>"$SCRIPTOR_RUN_DIR/stderr" &
echo $! > "$SCRIPTOR_RUN_DIR/pid"
wait $!
echo $? > "$SCRIPTOR_RUN_DIR/status"
`;

async function request(base, method, route, body) {
  const response = await fetch(base + route, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json().catch(() => ({}));
  if (!response.ok) {
    const v = json.value ?? {};
    throw new Error(`WebDriver ${method} ${route}: ${v.error ?? response.status} ${v.message ?? ''}`);
  }
  return json.value;
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/**
 * Starts the application. Options: args (extra command-line arguments, or a function of
 * the temporary dirs giving them), env (extra environment), setup(dirs) (runs before
 * launch, e.g. to place files in the data folder), frontEnd (false: once started, move
 * to a page of the app's origin that has the shell bridge but no front end, so that the
 * shell's own behaviour is seen without the front end answering its events), root (a folder
 * of an earlier launch to run in again, with the data it left; close() then keeps it).
 */
/**
 * Unless a test brings settings of its own, the proofreading service is switched off: its
 * default is a public server, and a test run asks nothing of the outside world.
 */
async function keepOffline(appData) {
  const file = path.join(appData, 'settings.json');
  if (await stat(file).then(() => true, () => false)) return;
  await mkdir(appData, { recursive: true });
  await writeFile(file, JSON.stringify({ spellcheck: 'off' }));
}

/** The text of a page-side `until(find)` for `run` bodies: find's first truthy answer, asked every 50 ms for up to `limitMs`. */
export function pageUntil(limitMs = 10000) {
  return `const until = async (find) => {
    for (let waited = 0; waited < ${limitMs}; waited += 50) {
      const found = find();
      if (found) return found;
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error('timed out waiting in the page');
  };`;
}

export async function startApp({ args = [], env = {}, setup, frontEnd = true, root: reused } = {}) {
  if (!process.env.DISPLAY) throw new Error('no DISPLAY: run the desktop tests under xvfb-run');
  const root = reused ?? (await mkdtemp(path.join(tmpdir(), 'scriptor-e2e-')));
  const dirs = { root, home: path.join(root, 'home'), dataHome: path.join(root, 'data'), runDir: path.join(root, 'run') };
  dirs.appData = path.join(dirs.dataHome, 'app.scriptor.desktop');
  for (const dir of [dirs.home, dirs.dataHome, dirs.runDir]) await mkdir(dir, { recursive: true });
  await rm(path.join(dirs.runDir, 'status'), { force: true });
  if (setup) await setup(dirs);
  await keepOffline(dirs.appData);
  const extraArgs = typeof args === 'function' ? args(dirs) : args;
  const wrapper = path.join(dirs.runDir, 'launch.sh');
  await writeFile(wrapper, WRAPPER);
  await chmod(wrapper, 0o755);

  const baseEnv = {
    ...process.env,
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.dataHome,
    XDG_CONFIG_HOME: path.join(dirs.home, '.config'),
    XDG_CACHE_HOME: path.join(dirs.home, '.cache'),
    SCRIPTOR_BIN: appBinary,
    SCRIPTOR_RUN_DIR: dirs.runDir,
    NO_AT_BRIDGE: '1',
    ...env,
  };
  const { bus, address } = await startBus(baseEnv, path.join(dirs.runDir, 'bus.conf'));
  baseEnv.DBUS_SESSION_BUS_ADDRESS = address;

  const port = await freePort();
  const driverLog = [];
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: baseEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  driver.stdout.on('data', (c) => driverLog.push(String(c)));
  driver.stderr.on('data', (c) => driverLog.push(String(c)));
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      await request(base, 'GET', '/status');
      break;
    } catch (e) {
      if (i > 100) throw new Error(`WebKitWebDriver did not start: ${e.message}\n${driverLog.join('')}`);
      await sleep(50);
    }
  }
  const launchedAt = performance.now();
  const session = await request(base, 'POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: wrapper, args: ['--automation', ...extraArgs] } },
    },
  });
  const sid = session.sessionId;

  const app = {
    launchedAt, // performance.now() when the driver was asked to start the app
    dirs,
    env: baseEnv,
    driverLog,
    /** Runs `body` (the text of an async function body; `args` is its argument list) in the page. */
    async run(body, ...callArgs) {
      const script = `const done = arguments[arguments.length - 1];
        const args = Array.prototype.slice.call(arguments, 0, -1);
        (async () => { ${body} })().then((value) => done({ ok: true, value }),
          (e) => done({ ok: false, error: e instanceof Error ? e.message : String(e) }));`;
      const result = await request(base, 'POST', `/session/${sid}/execute/async`, { script, args: callArgs });
      if (!result.ok) throw new Error(result.error);
      return result.value;
    },
    /** Calls a command or service of the shell from the page. */
    invoke(name, invokeArgs = {}) {
      return app.run('return await window.__SCRIPTOR__.invoke(args[0], args[1]);', name, invokeArgs);
    },
    /** Starts recording an event in the page; read with events(name). */
    record(event) {
      return app.run(
        `window.__recorded = window.__recorded || {};
         const list = (window.__recorded[args[0]] = window.__recorded[args[0]] || []);
         await window.__SCRIPTOR__.listen(args[0], (p) => list.push(p));`,
        event,
      );
    },
    events(event) {
      return app.run('return (window.__recorded && window.__recorded[args[0]]) || [];', event);
    },
    webdriver(method, route, body) {
      return request(base, method, `/session/${sid}${route}`, body);
    },
    /** The WebDriver id of the first element matching a CSS selector. */
    async element(selector) {
      const { ELEMENT, ...rest } = await app.webdriver('POST', '/element', { using: 'css selector', value: selector });
      return ELEMENT ?? Object.values(rest)[0];
    },
    async stderr() {
      return readFile(path.join(dirs.runDir, 'stderr'), 'utf8').catch(() => '');
    },
    async pid() {
      return Number(await readFile(path.join(dirs.runDir, 'pid'), 'utf8'));
    },
    /** The exit status once the app has ended, or null after `timeoutMs`. */
    async exitStatus(timeoutMs = 10000) {
      const until = Date.now() + timeoutMs;
      while (Date.now() < until) {
        const text = await readFile(path.join(dirs.runDir, 'status'), 'utf8').catch(() => '');
        if (text.trim() !== '') return Number(text);
        await sleep(50);
      }
      return null;
    },
    /** Runs the binary again on the same session bus, as a desktop would. */
    launchAgain(launchArgs, { cwd = dirs.root } = {}) {
      return new Promise((resolve, reject) => {
        const child = spawn(appBinary, launchArgs, { cwd, env: baseEnv, stdio: ['ignore', 'ignore', 'pipe'] });
        let err = '';
        child.stderr.on('data', (c) => (err += c));
        child.on('error', reject);
        child.on('exit', (code) => resolve({ code, stderr: err }));
      });
    },
    async waitFor(predicate, timeoutMs = 5000) {
      const until = Date.now() + timeoutMs;
      for (;;) {
        const value = await predicate();
        if (value) return value;
        if (Date.now() > until) return value;
        await sleep(50);
      }
    },
    async close() {
      await request(base, 'DELETE', `/session/${sid}`).catch(() => {});
      const pid = await app.pid().catch(() => 0);
      if (pid && alive(pid)) process.kill(pid, 'SIGKILL');
      driver.kill('SIGKILL');
      bus.kill('SIGKILL');
      // The web process outlives the killed window for a moment and may still write its caches.
      if (!reused) await rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
  if (!frontEnd) {
    // Replaced rather than navigated, so the page stays the only history entry and may
    // still ask to close its window.
    const blank = 'scriptor://localhost/favicon.svg';
    await app.run('setTimeout(() => location.replace(args[0]), 0);', blank);
    await app.waitFor(() => app.run('return location.href === args[0] && !!window.__SCRIPTOR__;', blank).catch(() => false));
  }
  return app;
}

/**
 * The desktop's handler of the given MIME types (URL schemes as x-scheme-handler/…) in the
 * test home: one program that writes each thing it is asked to open on a line of the file
 * whose path is answered. Call from a setup, before launch.
 */
export async function recordingHandler(dirs, mimeTypes) {
  const opened = path.join(dirs.root, 'opened.txt');
  const script = path.join(dirs.root, 'handler.sh');
  await writeFile(script, `#!/bin/sh\necho "$1" >> '${opened}'\n`);
  await chmod(script, 0o755);
  const applications = path.join(dirs.dataHome, 'applications');
  await mkdir(applications, { recursive: true });
  await writeFile(
    path.join(applications, 'test-handler.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test handler\nExec=${script} %u\nMimeType=${mimeTypes.join(';')};\n`,
  );
  const config = path.join(dirs.home, '.config');
  await mkdir(config, { recursive: true });
  await writeFile(path.join(config, 'mimeapps.list'), `[Default Applications]\n${mimeTypes.map((type) => `${type}=test-handler.desktop`).join('\n')}\n`);
  return opened;
}

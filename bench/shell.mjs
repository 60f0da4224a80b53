// Shell figures in one run, printed, never asserted:
//  (a) exec -> first invoke answer, the application (with its front end) against a bare
//      WebKitGTK window that answers one script message;
//  (b) synchronous invoke round trips, timed natively;
//  (c) read_binary_file of a 5 MiB file into the page.
// Native times come from the reply-clock probe, preloaded into both programs: it stamps
// every answer with the monotonic clock, which process.hrtime reads too.
// SCRIPTOR_BUILD_DIR names the build folder (default build/).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdir, mkdtemp, open, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { repoRoot, startApp, startBus } from '../tests/desktop/harness.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const ROUND_TRIPS = 2000;
const build = process.env.SCRIPTOR_BUILD_DIR ?? path.join(repoRoot, 'build');
const scriptor = path.join(build, 'scriptor');
const bare = path.join(build, 'bench_bare_webview');
const probe = path.join(build, 'libbench_reply_clock.so');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => sorted(xs)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const ms = (x) => `${x.toFixed(3)} ms`;

// The probe's stamps in nanoseconds: the first page response (0n until then) and the
// answers from index `from` on.
async function readStamps(file, from = 0) {
  const handle = await open(file, 'r').catch(() => null);
  if (!handle) return { pageServed: 0n, answers: [] };
  try {
    const head = Buffer.alloc(16);
    await handle.read(head, 0, 16, 0);
    const count = Number(head.readBigUInt64LE(0));
    const pageServed = head.readBigUInt64LE(8);
    if (count <= from) return { pageServed, answers: [] };
    const body = Buffer.alloc((count - from) * 8);
    await handle.read(body, 0, body.length, 8 * (2 + from));
    return { pageServed, answers: Array.from({ length: count - from }, (_, i) => body.readBigUInt64LE(i * 8)) };
  } finally {
    await handle.close();
  }
}

// Launched directly (no driver), on a private session bus and with a fresh home.
async function firstAnswer(binary) {
  const root = await mkdtemp(path.join(tmpdir(), 'scriptor-bench-'));
  const home = path.join(root, 'home');
  await mkdir(home);
  const stamps = path.join(root, 'stamps');
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    NO_AT_BRIDGE: '1',
    LD_PRELOAD: probe,
    REPLY_CLOCK_FILE: stamps,
  };
  const { bus, address } = await startBus(env, path.join(root, 'bus.conf'));
  env.DBUS_SESSION_BUS_ADDRESS = address;
  const started = process.hrtime.bigint();
  // A group of its own, so that the web engine's helper processes end with it.
  const child = spawn(binary, [], { env, stdio: 'ignore', detached: true });
  try {
    for (const until = Date.now() + 30000; Date.now() < until; await sleep(10)) {
      const { pageServed, answers } = await readStamps(stamps);
      const since = (stamp) => Number(stamp - started) / 1e6;
      if (answers.length) return { answer: since(answers[0]), page: since(pageServed) };
    }
    throw new Error(`${binary} gave no answer within 30 s`);
  } finally {
    const ended = child.exitCode === null && child.signalCode === null ? once(child, 'exit') : null;
    process.kill(-child.pid, 'SIGKILL');
    await ended;
    bus.kill('SIGKILL');
    await rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

async function startup() {
  const shell = [];
  const reference = [];
  for (let i = 0; i < RUNS; i++) {
    shell.push(await firstAnswer(scriptor));
    reference.push(await firstAnswer(bare));
  }
  const figure = (runs, key) => median(runs.map((run) => run[key]));
  const [a, b] = [figure(shell, 'answer'), figure(reference, 'answer')];
  const [pa, pb] = [figure(shell, 'page'), figure(reference, 'page')];
  console.log(
    `(a) exec -> first invoke answer (median of ${RUNS}): scriptor ${ms(a)}, bare web view ${ms(b)},` +
      ` ratio ${(a / b).toFixed(2)}x (aim <= 1.3x)\n` +
      `    of which exec -> page served: scriptor ${ms(pa)}, bare web view ${ms(pb)}, ratio ${(pa / pb).toFixed(2)}x;` +
      ` page served -> first answer: scriptor ${ms(a - pa)}, bare web view ${ms(b - pb)},` +
      ` ratio ${((a - pa) / (b - pb)).toFixed(2)}x`,
  );
}

// Back-to-back calls: the time between two answers is one whole round trip.
async function roundTrips(binary, options = {}) {
  const stamps = path.join(tmpdir(), `scriptor-bench-stamps-${process.pid}-${path.basename(binary)}`);
  const app = await startApp({
    ...options,
    env: { SCRIPTOR_BIN: binary, LD_PRELOAD: probe, REPLY_CLOCK_FILE: stamps },
  });
  try {
    await app.run(
      `for (let i = 0; i < 200; i++) await window.__SCRIPTOR__.invoke('selftest_target');`,
    );
    const from = (await readStamps(stamps)).answers.length;
    await app.run(
      `for (let i = 0; i < args[0]; i++) await window.__SCRIPTOR__.invoke('selftest_target');`,
      ROUND_TRIPS,
    );
    const taken = (await readStamps(stamps, from - 1)).answers;
    const perCall = taken.slice(1).map((t, i) => Number(t - taken[i]) / 1e6);
    return { app, perCall };
  } catch (e) {
    await app.close();
    throw e;
  } finally {
    await rm(stamps, { force: true });
  }
}

async function roundTripsAndBinary() {
  const reference = await roundTrips(bare);
  await reference.app.close();
  const { app, perCall } = await roundTrips(scriptor, { frontEnd: false });
  try {
    console.log(
      `(b) sync invoke round trip (${perCall.length} calls, native clock): median ${ms(median(perCall))},` +
        ` p99 ${ms(percentile(perCall, 0.99))} (aim median <= 0.3 ms);` +
        ` bare web view median ${ms(median(reference.perCall))}, p99 ${ms(percentile(reference.perCall, 0.99))}`,
    );

    const file = path.join(app.dirs.root, 'five.bin');
    await writeFile(file, Buffer.alloc(5 * 1024 * 1024, 7));
    const reads = await app.run(
      `const times = [];
       for (let i = 0; i < 7; i++) {
         const start = performance.now();
         const text = await window.__SCRIPTOR__.invoke('read_binary_file', { path: args[0] });
         if (text.length < 5 * 1024 * 1024) throw new Error('short read');
         times.push(performance.now() - start);
       }
       return times;`,
      file,
    );
    console.log(`(c) read_binary_file 5 MiB into the page (median of 7): ${ms(median(reads))} (aim <= 150 ms)`);
  } finally {
    await app.close();
  }
}

await startup();
await roundTripsAndBinary();

// Shell figures in one run, printed, never asserted:
//  (a) exec -> first invoke answer, the application against a bare WebKitGTK window
//      that answers one script message (both launched the same way, by WebKitWebDriver);
//  (b) synchronous invoke round trips;
//  (c) read_binary_file of a 5 MiB file into the page.
import { writeFile } from 'node:fs/promises';
import path from 'node:path';

import { repoRoot, startApp } from '../tests/desktop/harness.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const bare = path.join(repoRoot, 'build', 'bench_bare_webview');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const ms = (x) => `${x.toFixed(3)} ms`;

async function firstAnswer(binary) {
  const app = await startApp({ env: binary ? { SCRIPTOR_BIN: binary } : {} });
  try {
    await app.invoke('selftest_target');
    return performance.now() - app.launchedAt;
  } finally {
    await app.close();
  }
}

async function startup() {
  const shell = [];
  const reference = [];
  for (let i = 0; i < RUNS; i++) {
    shell.push(await firstAnswer());
    reference.push(await firstAnswer(bare));
  }
  const [a, b] = [median(shell), median(reference)];
  console.log(`(a) exec -> first answer: scriptor ${ms(a)}, bare web view ${ms(b)}, ratio ${(a / b).toFixed(2)}x (aim <= 1.3x)`);
}

// performance.now() has a 1 ms step in this web view: time batches, report per call.
const ROUND_TRIPS = `
  const bridge = window.__SCRIPTOR__;
  for (let i = 0; i < 200; i++) await bridge.invoke('selftest_target');
  const perCall = [];
  for (let b = 0; b < 100; b++) {
    const start = performance.now();
    for (let i = 0; i < 20; i++) await bridge.invoke('selftest_target');
    perCall.push((performance.now() - start) / 20);
  }
  return perCall;`;

async function bareRoundTrips() {
  const app = await startApp({ env: { SCRIPTOR_BIN: bare } });
  try {
    return await app.run(ROUND_TRIPS);
  } finally {
    await app.close();
  }
}

async function roundTripsAndBinary() {
  const reference = median(await bareRoundTrips());
  const app = await startApp({ frontEnd: false });
  try {
    const batches = await app.run(ROUND_TRIPS);
    console.log(
      `(b) sync round trip (20-call batches): median ${ms(median(batches))}, p99 ${ms(percentile(batches, 0.99))}` +
        ` (aim median <= 0.3 ms); bare web view median ${ms(reference)}`,
    );

    const file = path.join(app.dirs.root, 'five.bin');
    await writeFile(file, Buffer.alloc(5 * 1024 * 1024, 7));
    const reads = await app.run(
      `const times = [];
       for (let i = 0; i < 5; i++) {
         const start = performance.now();
         const text = await window.__SCRIPTOR__.invoke('read_binary_file', { path: args[0] });
         if (text.length < 5 * 1024 * 1024) throw new Error('short read');
         times.push(performance.now() - start);
       }
       return times;`,
      file,
    );
    console.log(`(c) read_binary_file 5 MiB into the page: median ${ms(median(reads))} (aim <= 150 ms)`);
  } finally {
    await app.close();
  }
}

await startup();
await roundTripsAndBinary();

// Proxy overhead, printed, never asserted: `http_request` of a 1 MiB text body from a
// loopback server, asked by the page of the running application (through the shell's
// proxy, JSON both ways), against curl fetching the same body alone (its own transfer
// time, process start-up excluded). For scale, invoke round trips without HTTP: an
// empty answer from a sync command and from an async one (`http_request` refusing its
// URL before sending), and the same 1 MiB text carried back (`read_text_file` of a copy).
// Run from the repository root, after building (SCRIPTOR_BIN names another binary):
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/proxy.mjs
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { promisify } from 'node:util';

import { startApp } from '../tests/desktop/harness.mjs';

const BODY = 'la mobilità dolce nelle città europee '.repeat(30_000).slice(0, 1 << 20);
const RUNS = Number(process.env.BENCH_RUNS ?? 20);
const WARM_UP = 2;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;
// curl must run asynchronously: the server answering it lives in this process.
const run = promisify(execFile);

const server = createServer((req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(BODY);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/body`;

async function curlTimes() {
  const times = [];
  for (let i = 0; i < RUNS + WARM_UP; i++) {
    const { stdout } = await run('curl', ['-s', '-o', '/dev/null', '-w', '%{time_total}', url]);
    times.push(Number(stdout) * 1000);
  }
  return times.slice(WARM_UP);
}

const app = await startApp();
try {
  const pageTimes = await app.run(
    `const [url, runs, warmUp] = args;
     const times = [];
     for (let i = 0; i < runs + warmUp; i++) {
       const start = performance.now();
       const answer = await window.__SCRIPTOR__.invoke('http_request', { method: 'GET', url, headers: [] });
       if (answer.status !== 200 || answer.body.length !== ${BODY.length}) throw new Error('unexpected answer');
       times.push(performance.now() - start);
     }
     return times.slice(warmUp);`,
    url,
    RUNS,
    WARM_UP,
  );
  // performance.now() steps by 1 ms in this web view: empty round trips are timed in batches.
  const emptyTrip = (name, args) =>
    app.run(
      `const start = performance.now();
       for (let i = 0; i < 200; i++) await window.__SCRIPTOR__.invoke(args[0], args[1]).catch(() => null);
       return (performance.now() - start) / 200;`,
      name,
      args,
    );
  const syncTrip = await emptyTrip('selftest_target', {});
  const asyncTrip = await emptyTrip('http_request', { method: 'GET', url: 'ftp://refused', headers: [] });
  const copy = path.join(app.dirs.root, 'body.txt');
  await writeFile(copy, BODY);
  const carryTimes = await app.run(
    `const [file, runs, warmUp] = args;
     const times = [];
     for (let i = 0; i < runs + warmUp; i++) {
       const start = performance.now();
       await window.__SCRIPTOR__.invoke('read_text_file', { path: file });
       times.push(performance.now() - start);
     }
     return times.slice(warmUp);`,
    copy,
    RUNS,
    WARM_UP,
  );
  const page = median(pageTimes);
  const carry = median(carryTimes);
  const curl = median(await curlTimes());
  console.log(`1 MiB body, medians of ${RUNS}: page through the proxy ${ms(page)}, curl alone ${ms(curl)}`);
  console.log(`invoke round trips without HTTP: empty sync ${syncTrip.toFixed(2)} ms, empty async ${asyncTrip.toFixed(2)} ms, 1 MiB text answer ${ms(carry)}`);
  console.log(`ratio page/curl ${(page / curl).toFixed(2)}x; (page - 1 MiB round trip)/curl ${((page - carry) / curl).toFixed(2)}x`);
  console.log(`aim: page <= 1.5 x curl + the 1 MiB round trip = ${ms(1.5 * curl + carry)}`);
} finally {
  await app.close();
  server.close();
}

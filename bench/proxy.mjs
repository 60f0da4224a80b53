// `http_request` of a 1 MiB text body from a loopback server, asked by the page of the
// running application (through the shell's proxy, JSON both ways), against curl fetching
// the same body alone (its own transfer time, process start-up excluded).
// Run from the repository root, after building (SCRIPTOR_BIN names another binary):
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/proxy.mjs
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';

import { startApp } from '../tests/desktop/harness.mjs';

const BODY = 'la mobilità dolce nelle città europee '.repeat(30_000).slice(0, 1 << 20);
const RUNS = 20;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = createServer((req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(BODY);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/body`;

const app = await startApp();
try {
  const pageTimes = await app.run(
    `const times = [];
     for (let i = 0; i < args[1] + 2; i++) {
       const start = performance.now();
       const answer = await window.__SCRIPTOR__.invoke('http_request', { method: 'GET', url: args[0], headers: [] });
       if (answer.status !== 200 || answer.body.length < 1000) throw new Error('unexpected answer');
       times.push(performance.now() - start);
     }
     return times.slice(2);`,
    url,
    RUNS,
  );
  const curlTimes = [];
  for (let i = 0; i < RUNS + 2; i++) {
    const seconds = Number(execFileSync('curl', ['-s', '-o', '/dev/null', '-w', '%{time_total}', url], { encoding: 'utf8' }));
    curlTimes.push(seconds * 1000);
  }
  const page = median(pageTimes);
  const curl = median(curlTimes.slice(2));
  console.log(`1 MiB body, median of ${RUNS}: page through the proxy ${page.toFixed(1)} ms, curl alone ${curl.toFixed(1)} ms`);
  console.log(`ratio page/curl: ${(page / curl).toFixed(1)}`);
} finally {
  await app.close();
  server.close();
}

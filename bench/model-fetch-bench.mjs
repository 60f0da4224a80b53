// model_fetch of a 200 MB file from a loopback stand-in for the model hub, against curl writing
// the same file, as a ratio in one run (aim ≤ 1.2×). Needs the built app and a display:
//   dbus-run-session -- xvfb-run -a node bench/model-fetch-bench.mjs
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { startApp } from '../tests/desktop/harness.mjs';

const SIZE = 200 * 1000 * 1000;
const ROUNDS = 3;
const body = Buffer.alloc(SIZE, 1);
const server = createServer((req, res) => {
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': SIZE });
  res.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const folder = await mkdtemp(path.join(tmpdir(), 'model-fetch-bench-'));
const curl = [];
for (let round = 0; round < ROUNDS; round++) {
  const start = performance.now();
  // The stand-in runs in this process: curl must not block its event loop.
  await promisify(execFile)('curl', ['-sS', '-o', path.join(folder, `curl-${round}.bin`), `${base}m/resolve/main/model.onnx`]);
  curl.push(performance.now() - start);
}
await rm(folder, { recursive: true, force: true });

const app = await startApp({ env: { SCRIPTOR_TEST_MODEL_HUB: base } });
const fetched = [];
try {
  for (let round = 0; round < ROUNDS; round++) {
    const took = await app.run(
      `await window.__SCRIPTOR__.invoke('models_clear');
       const start = performance.now();
       await window.__SCRIPTOR__.invoke('model_fetch', { url: 'https://huggingface.co/m/resolve/main/model.onnx' });
       return performance.now() - start;`,
    );
    fetched.push(took);
  }
  await app.invoke('models_clear');
} finally {
  await app.close();
  server.close();
}
console.log(`200 MB: model_fetch ${median(fetched).toFixed(0)} ms, curl ${median(curl).toFixed(0)} ms: ${(median(fetched) / median(curl)).toFixed(2)}×   (aim ≤ 1.2×)`);

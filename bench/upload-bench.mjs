// http_upload_file of a 1 GiB file from the real window to an HTTPS sink on the loopback
// interface, beside curl sending the same file to the same sink, in one run: the time ratio and
// how much the shell's resident memory grew meanwhile (a body held whole would grow by the file).
// Needs openssl and curl. Run from the repository root:  bench/desktop.sh upload-bench.mjs
import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtemp, open, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startApp } from '../tests/desktop/harness.mjs';

// The size in MiB may be given as an argument (default 1024).
const SIZE = Number(process.argv[2] ?? 1024) * (1 << 20);
const dir = await mkdtemp(path.join(tmpdir(), 'scriptor-upload-'));
const openssl = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: 'ignore' });
openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=bench CA', '-keyout', 'ca.key', '-out', 'ca.pem');
openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', 'leaf.key', '-out', 'leaf.csr');
await writeFile(path.join(dir, 'leaf.ext'), 'subjectAltName=IP:127.0.0.1\n');
openssl('x509', '-req', '-in', 'leaf.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2', '-extfile', 'leaf.ext', '-out', 'leaf.pem');

const file = path.join(dir, 'recording.bin');
const handle = await open(file, 'w');
const block = Buffer.alloc(1 << 20, 7);
for (let written = 0; written < SIZE; written += block.length) await handle.write(block);
await handle.close();

const server = createServer({ key: await readFile(path.join(dir, 'leaf.key')), cert: await readFile(path.join(dir, 'leaf.pem')) }, (req, res) => {
  req.on('data', () => {});
  req.on('end', () => res.end('{"id":"x"}'));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `https://127.0.0.1:${server.address().port}/upload`;

const residentKb = async (pid) => Number(/VmRSS:\s+(\d+)/.exec(await readFile(`/proc/${pid}/status`, 'utf8'))[1]);
const app = await startApp({ env: { SCRIPTOR_TEST_CA_FILE: path.join(dir, 'ca.pem') } });
try {
  const pid = await app.pid();
  const before = await residentKb(pid);
  let peak = before;
  const sampler = setInterval(async () => (peak = Math.max(peak, await residentKb(pid).catch(() => peak))), 50);
  let started = performance.now();
  await app.invoke('http_upload_file', { method: 'PUT', url, headers: [], path: file });
  const shellMs = performance.now() - started;
  clearInterval(sampler);

  started = performance.now();
  // Asynchronously: the sink answers from this same process.
  await promisify(execFile)('curl', ['-sS', '--cacert', path.join(dir, 'ca.pem'), '-T', file, url, '-o', '/dev/null']);
  const curlMs = performance.now() - started;

  console.log(`${SIZE >> 20} MiB upload: shell ${(shellMs / 1000).toFixed(2)} s, curl ${(curlMs / 1000).toFixed(2)} s: ${(shellMs / curlMs).toFixed(2)}× (aim ≤ 1.2×)`);
  console.log(`shell resident memory grew by ${((peak - before) / 1024).toFixed(1)} MiB (aim ≤ 64 MiB; the file is ${SIZE >> 20} MiB)`);
} finally {
  await app.close();
  server.close();
  await rm(dir, { recursive: true, force: true });
}

// The shell's side of a Google sign-in and of a Drive upload in the real window: the one-shot
// listener answers a browser's requests, and a local file goes byte for byte to an HTTPS server
// of a throwaway authority the test run trusts (SCRIPTOR_TEST_CA_FILE, honoured with --automation).
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:https';
import path from 'node:path';
import { test } from 'node:test';

import { makeAuthority } from './authority.mjs';
import { startApp } from './harness.mjs';

// Digests what arrives rather than keeping it.
function startSink({ key, cert }) {
  const received = [];
  const server = createServer({ key, cert }, (req, res) => {
    const hash = createHash('sha256');
    let length = 0;
    req.on('data', (chunk) => {
      hash.update(chunk);
      length += chunk.length;
    });
    req.on('end', () => {
      received.push({ method: req.method, url: req.url, headers: req.headers, length, sha256: hash.digest('hex') });
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ id: 'file-1' }));
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, received })));
}

test('the sign-in listener answers the browser, and a file goes whole to an HTTPS server', async () => {
  const authority = await makeAuthority();
  const { server, received } = await startSink(authority);
  const app = await startApp({ env: { SCRIPTOR_TEST_CA_FILE: authority.ca } });
  try {
    const port = await app.invoke('oauth_listen');
    const wait = app.run('return await window.__SCRIPTOR__.invoke("oauth_wait", { timeoutSecs: 30 });');
    const favicon = await fetch(`http://127.0.0.1:${port}/favicon.ico`);
    assert.equal(favicon.status, 404);
    const done = await fetch(`http://127.0.0.1:${port}/?state=s1&code=c1&scope=openid`);
    assert.match(await done.text(), /Accesso completato/);
    assert.equal(await wait, 'state=s1&code=c1&scope=openid');
    await assert.rejects(app.invoke('oauth_wait', { timeoutSecs: 10 }), /nessuna attesa in corso/);

    const bytes = Buffer.alloc(20 << 20);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + (i >> 9)) & 0xff;
    const file = path.join(authority.dir, 'intervista.wav');
    await writeFile(file, bytes);
    const url = `https://127.0.0.1:${server.address().port}/upload?session=1`;
    const answer = await app.invoke('http_upload_file', { method: 'put', url, headers: [['Content-Type', 'audio/wav']], path: file });
    assert.deepEqual(answer, { status: 200, body: '{"id":"file-1"}', location: null });
    assert.equal(received.length, 1);
    assert.equal(received[0].method, 'PUT');
    assert.equal(received[0].length, bytes.length);
    assert.equal(received[0].sha256, createHash('sha256').update(bytes).digest('hex'));
    assert.equal(received[0].headers['content-type'], 'audio/wav');
    await assert.rejects(app.invoke('http_upload_file', { method: 'PUT', url: url.replace('https:', 'http:'), headers: [], path: file }), /URL non valido/);
  } finally {
    await app.close();
    server.close();
    await rm(authority.dir, { recursive: true, force: true });
  }
});

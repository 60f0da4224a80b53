// Telegram sign-in through the real window against the loopback fake of the data centres:
// the session survives a restart in an owner-only file, the message commands answer the
// page's calls, and log-out removes the file.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { test } from 'node:test';

import { repoRoot, startApp } from './harness.mjs';

async function startFakeTelegram() {
  const fake = spawn('node', [path.join(repoRoot, 'tests/fakes/telegram/server.mjs'), '--dcs', '2'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: fake.stdout });
  const table = await new Promise((resolve) => lines.once('line', (line) => resolve(JSON.parse(line))));
  return { fake, table };
}

async function messageCommands(app, root) {
  const dialogs = await app.invoke('tg_dialogs', { apiId: 12345, limit: 2 });
  assert.deepEqual(dialogs.map((peer) => [peer.name, peer.kind]), [['', 'self'], ['Bruno', 'user']]);
  const bruno = dialogs[1];  // its hash as a JavaScript number holds it: rounded
  assert.equal(await app.invoke('tg_send', { apiId: 12345, peer: bruno, text: 'ciao' }), null);
  const unchosen = path.join(root, 'mai-scelto.pdf');
  await writeFile(unchosen, 'x');
  await assert.rejects(app.invoke('tg_send', { apiId: 12345, peer: bruno, text: '', filePath: unchosen }),
    /file non consentito/);
  await assert.rejects(app.invoke('tg_send', { apiId: 12345, peer: [1, 2, 'x'], text: '' }), /invalid args `peer`/);
  assert.equal(await app.invoke('tg_send_bytes', {
    apiId: 12345, peer: [0, 0, '', 'self'], text: 'la tesi', name: 'Tesi.docx', base64: 'UEsDBA==',
  }), null);

  const saved = await app.invoke('tg_saved_messages', { apiId: 12345, afterId: 420, limit: 60 });
  assert.deepEqual(saved.map((message) => message.id), [421, 422, 423]);
  assert.equal(saved[0].album, saved[1].album);
  assert.deepEqual(saved[0].media, {
    kind: 'photo', name: null, mime: 'image/jpeg', size: 40000, duration: null, url: null, title: null,
  });
  const older = await app.invoke('tg_saved_messages', { apiId: 12345, afterId: 0, limit: 2, beforeId: 408 });
  assert.deepEqual(older.map((message) => message.id), [405, 407]);
  const downloaded = await app.invoke('tg_download', { apiId: 12345, messageId: 418 });
  assert.equal(downloaded.name, 'telegram-vocale-418.ogg');
  assert.equal(downloaded.path, path.join(root, 'data', 'app.scriptor.desktop', 'telegram', 'files', '418', downloaded.name));
  assert.equal((await stat(downloaded.path)).size, 6000);
}

test('signs in by invoke, stays signed in across a restart, answers the message commands, and signs out leaving no file', async () => {
  const { fake, table } = await startFakeTelegram();
  const root = await mkdtemp(path.join(tmpdir(), 'scriptor-telegram-'));
  const tablePath = path.join(root, 'servers.json');
  await writeFile(tablePath, JSON.stringify(table));
  const env = { SCRIPTOR_TEST_TELEGRAM_SERVERS: tablePath };
  const session = path.join(root, 'data', 'app.scriptor.desktop', 'telegram', 'session.json');
  try {
    const first = await startApp({ root, env, frontEnd: false });
    try {
      assert.deepEqual(await first.invoke('tg_status', { apiId: 12345 }), { state: 'login', me: null });
      assert.equal(await first.invoke('tg_request_code', { apiId: 12345, apiHash: 'h', phone: '+391110000' }), null);
      assert.equal(await first.invoke('tg_sign_in', { apiId: 12345, code: '12345' }), 'ready');
    } finally {
      await first.close();
    }
    assert.equal((await stat(session)).mode & 0o777, 0o600);

    const second = await startApp({ root, env, frontEnd: false });
    try {
      const status = await second.invoke('tg_status', { apiId: 12345 });
      assert.equal(status.state, 'ready');
      assert.equal(status.me.name, 'Ada Lovelace');
      await messageCommands(second, root);
      assert.equal(await second.invoke('tg_logout'), null);
      await assert.rejects(stat(session), { code: 'ENOENT' });
    } finally {
      await second.close();
    }
  } finally {
    fake.kill();
    await rm(root, { recursive: true, force: true });
  }
});

// Telegram sign-in through the real window against the loopback fake of the data centres:
// the session survives a restart in an owner-only file, and log-out removes it.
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

test('signs in by invoke, stays signed in across a restart, and signs out leaving no file', async () => {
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

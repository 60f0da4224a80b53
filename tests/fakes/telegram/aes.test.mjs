// The fake's AES-256-IGE, in JavaScript and as the addon: against IGE chained by hand over
// node:crypto's AES-256-ECB, one block at a time, and against the key exchange example in
// Telegram's documentation.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import test from 'node:test';
import * as js from './aes.mjs';
import { exchangeAes, sha1 } from './crypto.mjs';

function slowIge(data, key, iv, encrypt) {
  const ecb = encrypt ? crypto.createCipheriv('aes-256-ecb', key, null) : crypto.createDecipheriv('aes-256-ecb', key, null);
  ecb.setAutoPadding(false);
  let [before, after] = encrypt ? [iv.subarray(0, 16), iv.subarray(16)] : [iv.subarray(16), iv.subarray(0, 16)];
  const out = Buffer.alloc(data.length);
  for (let at = 0; at < data.length; at += 16) {
    const block = data.subarray(at, at + 16);
    const y = ecb.update(Buffer.from(block.map((b, i) => b ^ before[i])));
    for (let i = 0; i < 16; i++) out[at + i] = y[i] ^ after[i];
    [before, after] = [out.subarray(at, at + 16), block];
  }
  return out;
}

const implementations = [['JavaScript', js], ...(js.nativeIge ? [['addon', js.nativeIge]] : [])];
if (process.env.TELEGRAM_FAKE_IGE_ADDON) assert.ok(js.nativeIge, 'the named addon loads');

for (const [name, ige] of implementations) {
  test(`${name}: IGE agrees with block-by-block ECB on random keys, IVs and lengths`, () => {
    for (const blocks of [0, 1, 2, 3, 5, 64, 1027]) {
      const key = crypto.randomBytes(32), iv = crypto.randomBytes(32);
      // Unaligned on purpose: the fake decrypts from inside a received packet.
      const data = Buffer.concat([Buffer.alloc(3), crypto.randomBytes(16 * blocks)]).subarray(3);
      const encrypted = ige.igeEncrypt(data, key, iv);
      assert.deepEqual(encrypted, slowIge(data, key, iv, true), `${blocks} blocks`);
      assert.deepEqual(ige.igeDecrypt(data, key, iv), slowIge(data, key, iv, false), `${blocks} blocks`);
      assert.deepEqual(ige.igeDecrypt(encrypted, key, iv), data, `${blocks} blocks`);
    }
  });

  test(`${name}: the documentation's exchange answer decrypts and encrypts back`, () => {
    const example = JSON.parse(fs.readFileSync(new URL('../../native/telegram/published_exchange.json', import.meta.url)));
    const hex = (name) => Buffer.from(example[name], 'hex');
    const aes = exchangeAes(hex('newNonce'), hex('serverNonce'));
    assert.deepEqual([aes.key, aes.iv], [hex('tmpAesKey'), hex('tmpAesIv')]);
    const plain = ige.igeDecrypt(hex('encryptedAnswer'), aes.key, aes.iv);
    const answer = hex('answer');
    assert.deepEqual(plain.subarray(20, 20 + answer.length), answer);
    assert.deepEqual(plain.subarray(0, 20), sha1(answer));
    assert.deepEqual(ige.igeEncrypt(plain, aes.key, aes.iv), hex('encryptedAnswer'));
  });

  test(`${name}: partial blocks and short keys or IVs are refused`, () => {
    const key = crypto.randomBytes(32), iv = crypto.randomBytes(32);
    for (const [data, k, v] of [[Buffer.alloc(15), key, iv], [Buffer.alloc(16), key.subarray(16), iv], [Buffer.alloc(16), key, iv.subarray(1)]]) {
      assert.throws(() => ige.igeEncrypt(data, k, v), /whole blocks/);
      assert.throws(() => ige.igeDecrypt(data, k, v), /whole blocks/);
    }
  });
}

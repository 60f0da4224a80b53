// AES-256-IGE for the fake data centres, in JavaScript and, where it is built, as the addon
// ige_addon.c: `ige` is the addon when it loads, else this file's pair. In JavaScript,
// encryption runs as one AES-256-CBC pass of node:crypto over the plain text with each block
// masked by the plain block two before it: CBC then feeds each cipher output forward exactly
// as IGE's chaining does, and the cipher text is that output masked by the previous plain
// block. Decryption has no such form (its cipher input depends on the plain block just
// found), so it runs a table-driven AES-256 of our own over 32-bit words, chaining in the
// same loop, with no allocation or library call per block.
import crypto from 'node:crypto';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const BLOCK = 16;
const ROUNDS = 14;

const SBOX = new Uint8Array(256);
const INV_SBOX = new Uint8Array(256);
const TE = [0, 1, 2, 3].map(() => new Int32Array(256));
const TD = [0, 1, 2, 3].map(() => new Int32Array(256));

const xtime = (a) => ((a << 1) ^ (a & 0x80 ? 0x1b : 0)) & 0xff;
function multiply(a, b) {
  let product = 0;
  for (; b; b >>= 1, a = xtime(a)) if (b & 1) product ^= a;
  return product;
}

// The S-box from multiplicative inverses in GF(2^8) and the affine map, then the round
// tables: column mixing folded into the substitution, one table per byte rotation.
(function buildTables() {
  const inverse = new Uint8Array(256);
  for (let a = 1; a < 256; a++) for (let b = 1; b < 256; b++) if (multiply(a, b) === 1) { inverse[a] = b; break; }
  for (let x = 0; x < 256; x++) {
    let s = inverse[x];
    s ^= ((s << 1) | (s >> 7)) ^ ((s << 2) | (s >> 6)) ^ ((s << 3) | (s >> 5)) ^ ((s << 4) | (s >> 4));
    s = (s ^ 0x63) & 0xff;
    SBOX[x] = s;
    INV_SBOX[s] = x;
  }
  const rotate = (word) => (word >>> 8) | (word << 24);
  for (let x = 0; x < 256; x++) {
    const s = SBOX[x], t = INV_SBOX[x];
    let e = (multiply(s, 2) << 24) | (s << 16) | (s << 8) | multiply(s, 3);
    let d = (multiply(t, 14) << 24) | (multiply(t, 9) << 16) | (multiply(t, 13) << 8) | multiply(t, 11);
    for (let r = 0; r < 4; r++, e = rotate(e), d = rotate(d)) { TE[r][x] = e; TD[r][x] = d; }
  }
})();

const subWord = (w) => (SBOX[w >>> 24] << 24) | (SBOX[(w >>> 16) & 255] << 16) | (SBOX[(w >>> 8) & 255] << 8) | SBOX[w & 255];
const wordAt = (bytes, at) => (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];

function encryptionKeys(key) {
  const w = new Int32Array(4 * (ROUNDS + 1));
  for (let i = 0; i < 8; i++) w[i] = wordAt(key, 4 * i);
  for (let i = 8, rcon = 1; i < w.length; i++) {
    let t = w[i - 1];
    if (i % 8 === 0) { t = subWord((t << 8) | (t >>> 24)) ^ (rcon << 24); rcon = xtime(rcon); }
    else if (i % 8 === 4) t = subWord(t);
    w[i] = w[i - 8] ^ t;
  }
  return w;
}

// The equivalent inverse cipher's schedule: rounds reversed, the inner ones through
// InvMixColumns so decryption runs the same table shape as encryption.
export function decryptionKeys(key) {
  const ek = encryptionKeys(key), dk = new Int32Array(ek.length);
  for (let round = 0; round <= ROUNDS; round++) {
    for (let j = 0; j < 4; j++) {
      const w = ek[4 * (ROUNDS - round) + j];
      dk[4 * round + j] = round === 0 || round === ROUNDS ? w
        : TD[0][SBOX[w >>> 24]] ^ TD[1][SBOX[(w >>> 16) & 255]] ^ TD[2][SBOX[(w >>> 8) & 255]] ^ TD[3][SBOX[w & 255]];
    }
  }
  return dk;
}

function checkSizes(data, key, iv) {
  if (key.length !== 32 || iv.length !== 32 || data.length % BLOCK !== 0)
    throw new Error('AES-IGE needs a 32-byte key and IV and whole blocks');
}

// The bytes as 32-bit words, copied when they do not start on a word boundary.
function wordsOf(bytes) {
  if (bytes.byteOffset % 4 === 0) return new Int32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  const words = new Int32Array(bytes.length / 4);
  new Uint8Array(words.buffer).set(bytes);
  return words;
}

export function igeEncrypt(data, key, iv) {
  checkSizes(data, key, iv);
  // CBC input: block i masked by plain block i - 2, the second half of the IV standing
  // for the plain block before the first; the first block goes in as it is.
  const plain = wordsOf(data), ivWords = wordsOf(Buffer.from(iv)), n = plain.length;
  const masked = new Int32Array(n);
  for (let i = 0; i < Math.min(n, 4); i++) masked[i] = plain[i];
  for (let i = 4; i < Math.min(n, 8); i++) masked[i] = plain[i] ^ ivWords[i];
  for (let i = 8; i < n; i++) masked[i] = plain[i] ^ plain[i - 8];
  const cbc = crypto.createCipheriv('aes-256-cbc', key, iv.subarray(0, BLOCK));
  cbc.setAutoPadding(false);
  const chained = wordsOf(cbc.update(new Uint8Array(masked.buffer)));
  cbc.final();
  const out = new Int32Array(n);
  for (let i = 0; i < Math.min(n, 4); i++) out[i] = chained[i] ^ ivWords[4 + i];
  for (let i = 4; i < n; i++) out[i] = chained[i] ^ plain[i - 4];
  return Buffer.from(out.buffer);
}

const putWord = (bytes, at, w) => {
  bytes[at] = w >>> 24; bytes[at + 1] = w >>> 16; bytes[at + 2] = w >>> 8; bytes[at + 3] = w;
};

export function igeDecrypt(data, key, iv) {
  checkSizes(data, key, iv);
  const dk = decryptionKeys(key), last = 4 * ROUNDS;
  const [T0, T1, T2, T3] = TD, S = INV_SBOX;
  const out = Buffer.allocUnsafe(data.length);
  // The mask before the cipher is the previous plain block, the one after it the
  // previous cipher block.
  let p0 = wordAt(iv, 16), p1 = wordAt(iv, 20), p2 = wordAt(iv, 24), p3 = wordAt(iv, 28);
  let c0 = wordAt(iv, 0), c1 = wordAt(iv, 4), c2 = wordAt(iv, 8), c3 = wordAt(iv, 12);
  for (let at = 0; at < data.length; at += BLOCK) {
    const x0 = wordAt(data, at), x1 = wordAt(data, at + 4), x2 = wordAt(data, at + 8), x3 = wordAt(data, at + 12);
    let s0 = x0 ^ p0 ^ dk[0], s1 = x1 ^ p1 ^ dk[1], s2 = x2 ^ p2 ^ dk[2], s3 = x3 ^ p3 ^ dk[3];
    for (let k = 4; k < last; k += 4) {
      const t0 = T0[s0 >>> 24] ^ T1[(s3 >>> 16) & 255] ^ T2[(s2 >>> 8) & 255] ^ T3[s1 & 255] ^ dk[k];
      const t1 = T0[s1 >>> 24] ^ T1[(s0 >>> 16) & 255] ^ T2[(s3 >>> 8) & 255] ^ T3[s2 & 255] ^ dk[k + 1];
      const t2 = T0[s2 >>> 24] ^ T1[(s1 >>> 16) & 255] ^ T2[(s0 >>> 8) & 255] ^ T3[s3 & 255] ^ dk[k + 2];
      s3 = T0[s3 >>> 24] ^ T1[(s2 >>> 16) & 255] ^ T2[(s1 >>> 8) & 255] ^ T3[s0 & 255] ^ dk[k + 3];
      s0 = t0; s1 = t1; s2 = t2;
    }
    p0 = ((S[s0 >>> 24] << 24) | (S[(s3 >>> 16) & 255] << 16) | (S[(s2 >>> 8) & 255] << 8) | S[s1 & 255]) ^ dk[last] ^ c0;
    p1 = ((S[s1 >>> 24] << 24) | (S[(s0 >>> 16) & 255] << 16) | (S[(s3 >>> 8) & 255] << 8) | S[s2 & 255]) ^ dk[last + 1] ^ c1;
    p2 = ((S[s2 >>> 24] << 24) | (S[(s1 >>> 16) & 255] << 16) | (S[(s0 >>> 8) & 255] << 8) | S[s3 & 255]) ^ dk[last + 2] ^ c2;
    p3 = ((S[s3 >>> 24] << 24) | (S[(s2 >>> 16) & 255] << 16) | (S[(s1 >>> 8) & 255] << 8) | S[s0 & 255]) ^ dk[last + 3] ^ c3;
    c0 = x0; c1 = x1; c2 = x2; c3 = x3;
    putWord(out, at, p0); putWord(out, at + 4, p1); putWord(out, at + 8, p2); putWord(out, at + 12, p3);
  }
  return out;
}

// The addon named by TELEGRAM_FAKE_IGE_ADDON, else the one in the build folder, if any.
function loadAddon() {
  const file = process.env.TELEGRAM_FAKE_IGE_ADDON
    || path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../build/telegram_fake_ige.node');
  if (!fs.existsSync(file)) return null;
  const addon = createRequire(import.meta.url)(file);
  return addon.supported ? addon : null;
}
export const nativeIge = loadAddon();
export const ige = nativeIge ?? { igeEncrypt, igeDecrypt };

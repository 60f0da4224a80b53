// The fake's own cryptography on node:crypto and BigInt, written from the protocol's
// documentation independently of the client.
import crypto from 'node:crypto';
import { ige } from './aes.mjs';

function digest(algorithm, parts) {
  const hash = crypto.createHash(algorithm);
  for (const part of parts) hash.update(part);
  return hash.digest();
}
export const sha1 = (...parts) => digest('sha1', parts);
export const sha256 = (...parts) => digest('sha256', parts);
export const random = (n) => crypto.randomBytes(n);

export const { igeEncrypt, igeDecrypt } = ige;

export const toBig = (buf) => (buf.length ? BigInt('0x' + Buffer.from(buf).toString('hex')) : 0n);
export function fromBig(n, width = 256) {
  let hex = n.toString(16);
  if (hex.length % 2) hex = '0' + hex;
  const b = Buffer.from(hex, 'hex');
  return width ? Buffer.concat([Buffer.alloc(Math.max(0, width - b.length)), b]) : b;
}
export function modPow(base, exp, mod) {
  let result = 1n;
  base %= mod;
  while (exp > 0n) {
    if (exp & 1n) result = (result * base) % mod;
    base = (base * base) % mod;
    exp >>= 1n;
  }
  return result;
}

export function exchangeAes(newNonce, serverNonce) {
  const a = sha1(newNonce, serverNonce), b = sha1(serverNonce, newNonce), c = sha1(newNonce, newNonce);
  return { key: Buffer.concat([a, b.subarray(0, 12)]), iv: Buffer.concat([b.subarray(12, 20), c, newNonce.subarray(0, 4)]) };
}

export function messageAes(authKey, msgKey, x) {
  const a = sha256(msgKey, authKey.subarray(x, x + 36));
  const b = sha256(authKey.subarray(40 + x, 76 + x), msgKey);
  return {
    key: Buffer.concat([a.subarray(0, 8), b.subarray(8, 24), a.subarray(24, 32)]),
    iv: Buffer.concat([b.subarray(0, 8), a.subarray(8, 24), b.subarray(24, 32)]),
  };
}
export const messageKey = (authKey, plain, x) => sha256(authKey.subarray(88 + x, 120 + x), plain).subarray(8, 24);

// The 2048-bit safe prime of the documentation's example, with g = 3.
export const DH_PRIME = toBig(Buffer.from(
  'C71CAEB9C6B1C9048E6C522F70F13F73980D40238E3E21C14934D037563D930F48198A0AA7C14058229493D22530F4DBFA336F6E0AC925139543AED44CCE7C3720FD51F69458705AC68CD4FE6B6B13ABDC9746512969328454F18FAF8C595F642477FE96BB2A941D5BCD1D4AC8CC49880708FA9B378E3C4F3A9060BEE67CF9A4A4A695811051907E162753B56B0F6B410DBA74D8A84B2A14B3144E0EF1284754FD17ED950D5965B4B9DD46582DB1178D169C6BC465B0D6FF9CA3928FEF5B9AE4E418FC15E83EBEA0F87FA9FF5EED70050DED2849F47BF959D956850CE929851F0D8115F635B105EE2E4E15D04B2454BF6F4FADF034B10403119CD8E3B92FCC5B', 'hex'));

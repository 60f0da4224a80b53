// Standard Base64 with padding, the form binary data takes between page and shell.
// A sealed 30 MB thesis is encoded at every save, so both directions work on byte arrays
// (the platform's own codec where it has one) instead of building strings char by char.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const ENCODE = new TextEncoder().encode(ALPHABET);
const DECODE = new Int16Array(256).fill(-1);
for (let i = 0; i < ALPHABET.length; i += 1) DECODE[ALPHABET.charCodeAt(i)] = i;
const PAD = 61; // "="

interface NativeBase64 {
  toBase64?: () => string;
}
const nativeFromBase64 = (Uint8Array as unknown as { fromBase64?: (text: string) => Uint8Array<ArrayBuffer> }).fromBase64;

export function bytesToBase64(bytes: Uint8Array): string {
  const native = (bytes as NativeBase64).toBase64;
  if (native) return native.call(bytes);
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let o = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o++] = ENCODE[n >> 18];
    out[o++] = ENCODE[(n >> 12) & 63];
    out[o++] = ENCODE[(n >> 6) & 63];
    out[o++] = ENCODE[n & 63];
  }
  if (i < bytes.length) {
    const second = i + 1 < bytes.length;
    const n = (bytes[i] << 16) | (second ? bytes[i + 1] << 8 : 0);
    out[o++] = ENCODE[n >> 18];
    out[o++] = ENCODE[(n >> 12) & 63];
    out[o++] = second ? ENCODE[(n >> 6) & 63] : PAD;
    out[o++] = PAD;
  }
  return new TextDecoder().decode(out);
}

// A character beyond the table (such as U+FFFD left by a damaged re-encoding) must be refused,
// not read as 0 by the bitwise operators.
const symbol = (text: string, at: number) => DECODE[text.charCodeAt(at)] ?? -1;

/** Decodes padded standard Base64; anything else is refused. */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  if (nativeFromBase64) return nativeFromBase64(text);
  if (text.length % 4 !== 0) throw new Error('invalid Base64: length');
  const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
  const bytes = new Uint8Array((text.length / 4) * 3 - padding);
  let b = 0;
  for (let i = 0; i < text.length; i += 4) {
    const last = i + 4 === text.length;
    const c0 = symbol(text, i);
    const c1 = symbol(text, i + 1);
    const c2 = last && padding === 2 ? 0 : symbol(text, i + 2);
    const c3 = last && padding >= 1 ? 0 : symbol(text, i + 3);
    if ((c0 | c1 | c2 | c3) < 0) throw new Error(`invalid Base64 at ${i}`);
    const n = (c0 << 18) | (c1 << 12) | (c2 << 6) | c3;
    bytes[b++] = n >> 16;
    if (b < bytes.length) bytes[b++] = (n >> 8) & 255;
    if (b < bytes.length) bytes[b++] = n & 255;
  }
  return bytes;
}

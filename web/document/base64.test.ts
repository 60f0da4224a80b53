import { describe, expect, it } from 'vitest';
import { base64ToBytes, bytesToBase64 } from './base64';

describe('Base64', () => {
  it('matches the standard encoding for every tail length and all byte values', () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    for (const length of [0, 1, 2, 3, 4, 5, 255, 256]) {
      const bytes = all.subarray(0, length);
      const text = bytesToBase64(bytes);
      expect(text).toBe(Buffer.from(bytes).toString('base64'));
      expect(Array.from(base64ToBytes(text))).toEqual(Array.from(bytes));
    }
  });

  it.each(['aGk', 'a=Gk', '****', 'aGk=aGk=', 'aG\u00e9=', 'aG\ufffd=', '\u0100\u0100\u0100\u0100'])('refuses %j', (text) => {
    expect(() => base64ToBytes(text)).toThrow();
  });
});

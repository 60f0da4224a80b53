import { describe, expect, it } from 'vitest';
import { randomHex, sha256 } from './digest';

describe('digests', () => {
  it('hashes bytes as lower-case hex', async () => {
    expect(await sha256(new TextEncoder().encode('abc'))).toBe(
      'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad',
    );
  });

  it('writes random bytes as two hex digits each, leading zeros kept', () => {
    const values = Array.from({ length: 50 }, () => randomHex(16));
    for (const value of values) expect(value).toMatch(/^[0-9a-f]{32}$/);
    expect(new Set(values).size).toBe(values.length);
  });
});

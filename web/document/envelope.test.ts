import { describe, expect, it, vi } from 'vitest';
import { base64ToBytes, bytesToBase64 } from './base64';
import {
  RECOVERY_ALPHABET,
  WrongSecret,
  changePassword,
  createEnvelope,
  envelopeHint,
  generateRecoveryCode,
  isEncrypted,
  normalizeRecovery,
  openEnvelope,
  resetRecovery,
  sealWithState,
  verifyPassword,
} from './envelope';

// Each wrap derives its key with the real iteration count, which takes seconds on a loaded machine.
vi.setConfig({ testTimeout: 30_000 });

const PLAIN = '{"format":"scriptor","version":1,"title":"Città – 漢字 😀"}';
const CODE = 'AB01C-DEF0G-H1JKM-NPQRS-TVWXY-Z2345-67';

async function rejection(promise: Promise<unknown>): Promise<Error> {
  try {
    await promise;
  } catch (e) {
    return e as Error;
  }
  throw new Error('expected a rejection');
}

/** An envelope made the way another writer would, with its own iteration count. */
async function foreignEnvelope(plaintext: string, password: string, code: string, iter: number): Promise<string> {
  const subtle = crypto.subtle;
  const raw = crypto.getRandomValues(new Uint8Array(32));
  const cek = await subtle.importKey('raw', raw, 'AES-GCM', true, ['encrypt']);
  const wrap = async (secret: string) => {
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const iv = crypto.getRandomValues(new Uint8Array(12));
    const base = await subtle.importKey('raw', new TextEncoder().encode(secret), 'PBKDF2', false, ['deriveKey']);
    const key = await subtle.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations: iter }, base, { name: 'AES-GCM', length: 256 }, false, ['encrypt']);
    const data = new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv }, key, raw));
    return { salt: bytesToBase64(salt), iv: bytesToBase64(iv), wrap: bytesToBase64(data) };
  };
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const data = new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv }, cek, new TextEncoder().encode(plaintext)));
  return JSON.stringify({
    scriptor: 'encrypted', v: 1, cipher: 'AES-GCM-256', kdf: 'PBKDF2-SHA256', iter,
    doc: { iv: bytesToBase64(iv), data: bytesToBase64(data) },
    pw: await wrap(password), rk: await wrap(code.replace(/-/g, '')),
  });
}

describe('recovery code', () => {
  it('has 32 symbols of the alphabet in groups of five', () => {
    const code = generateRecoveryCode();
    expect(code).toMatch(/^([A-Z0-9]{5}-){6}[A-Z0-9]{2}$/);
    expect([...code.replace(/-/g, '')].every((c) => RECOVERY_ALPHABET.includes(c))).toBe(true);
    expect(generateRecoveryCode()).not.toBe(code);
  });

  it.each([
    ['ab01c-def0g', 'AB01CDEF0G'],
    [' AB01C DEF0G ', 'AB01CDEF0G'],
    ['ABO1C', 'AB01C'],
    ['ABL0I', 'AB101'],
    ['UUV', 'VVV'],
  ])('normalises %j to %j', (input, expected) => {
    expect(normalizeRecovery(input)).toBe(expected);
  });
});

describe('envelope', () => {
  it('has exactly the envelope keys in order, the hint only when given', async () => {
    const plain = await createEnvelope(PLAIN, 'segreto123', CODE);
    expect(Object.keys(JSON.parse(plain.envelope))).toEqual(['scriptor', 'v', 'cipher', 'kdf', 'iter', 'doc', 'pw', 'rk']);
    const hinted = await createEnvelope(PLAIN, 'segreto123', CODE, 'la solita');
    const value = JSON.parse(hinted.envelope);
    expect(Object.keys(value)).toEqual(['scriptor', 'v', 'cipher', 'kdf', 'iter', 'doc', 'pw', 'rk', 'hint']);
    expect(value).toMatchObject({ scriptor: 'encrypted', v: 1, cipher: 'AES-GCM-256', kdf: 'PBKDF2-SHA256', iter: 310000 });
    expect(base64ToBytes(value.doc.iv)).toHaveLength(12);
    expect(base64ToBytes(value.pw.salt)).toHaveLength(16);
    expect(base64ToBytes(value.pw.wrap)).toHaveLength(48);
    expect(envelopeHint(hinted.envelope)).toBe('la solita');
    expect(envelopeHint(plain.envelope)).toBeUndefined();
    expect(isEncrypted(hinted.envelope)).toBe(true);
  });

  it('opens with the password as typed and with the recovery code in any usual spelling', async () => {
    const { envelope } = await createEnvelope(PLAIN, ' spazio iniziale', CODE);
    expect((await openEnvelope(envelope, ' spazio iniziale', 'password')).plaintext).toBe(PLAIN);
    for (const typed of [CODE, CODE.toLowerCase(), CODE.replace(/-/g, ''), 'ABO1C-DEFOG-HLJKM-NPQRS-TUWXY-Z2345-67', 'abOIc defog hijkm npqrs tvwxy z2345 67']) {
      expect((await openEnvelope(envelope, typed, 'recovery')).plaintext).toBe(PLAIN);
    }
  });

  it('refuses wrong secrets with the prompt messages', async () => {
    const { envelope } = await createEnvelope(PLAIN, ' spazio iniziale', CODE);
    const cases: Array<[string, 'password' | 'recovery', string]> = [
      ['spazio iniziale', 'password', 'Password non corretta.'],
      [CODE, 'password', 'Password non corretta.'],
      ['AB01C-DEF0G-H1JKM-NPQRS-TVWXY-Z2345-68', 'recovery', 'Codice di recupero non corretto.'],
      [' spazio iniziale', 'recovery', 'Codice di recupero non corretto.'],
    ];
    for (const [secret, mode, message] of cases) {
      const error = await rejection(openEnvelope(envelope, secret, mode));
      expect(error).toBeInstanceOf(WrongSecret);
      expect(error.message).toBe(message);
    }
  });

  it('re-seals with a new document IV and the same wraps', async () => {
    const { envelope, state } = await createEnvelope(PLAIN, 'segreto123', CODE, 'promemoria');
    const again = JSON.parse(await sealWithState(PLAIN, state));
    const first = JSON.parse(envelope);
    expect(again.doc.iv).not.toBe(first.doc.iv);
    expect(again.doc.data).not.toBe(first.doc.data);
    expect(again.pw).toEqual(first.pw);
    expect(again.rk).toEqual(first.rk);
    expect(again.hint).toBe('promemoria');
  });

  it('opens a foreign envelope with its own count and keeps that count', async () => {
    const text = await foreignEnvelope(PLAIN, 'segreto123', CODE, 100000);
    const { plaintext, state } = await openEnvelope(text, 'segreto123', 'password');
    expect(plaintext).toBe(PLAIN);
    expect(state.iter).toBe(100000);
    expect(JSON.parse(await sealWithState(PLAIN, state)).iter).toBe(100000);
    expect((await openEnvelope(text, CODE.toLowerCase(), 'recovery')).plaintext).toBe(PLAIN);
  });

  it('refuses absurd iteration counts and damaged files as errors, not wrong secrets', async () => {
    const { envelope } = await createEnvelope(PLAIN, 'segreto123', CODE);
    const value = JSON.parse(envelope);
    const tampered = (patch: object) => JSON.stringify({ ...value, ...patch });
    const data = base64ToBytes(value.doc.data);
    data[0] ^= 1;
    const cases: Array<[string, string]> = [
      [tampered({ iter: 20_000_000 }), 'Il file protetto indica un numero di iterazioni non valido.'],
      [tampered({ iter: 999 }), 'Il file protetto indica un numero di iterazioni non valido.'],
      [tampered({ iter: '310000' }), 'Il file protetto indica un numero di iterazioni non valido.'],
      [tampered({ v: 2 }), 'Il file protetto usa un formato di cifratura che questa versione di Scriptor non conosce.'],
      [tampered({ kdf: 'Argon2id' }), 'Il file protetto usa un formato di cifratura che questa versione di Scriptor non conosce.'],
      [tampered({ rk: undefined }), 'Il file protetto è danneggiato.'],
      [tampered({ doc: { iv: value.doc.iv, data: bytesToBase64(data) } }), 'Il file protetto è danneggiato.'],
      [tampered({ pw: { ...value.pw, iv: '***' } }), 'Il file protetto è danneggiato.'],
      ['{"scriptor":"encrypted"', 'Il file protetto è danneggiato.'],
    ];
    for (const [text, message] of cases) {
      const error = await rejection(openEnvelope(text, 'segreto123', 'password'));
      expect(error).not.toBeInstanceOf(WrongSecret);
      expect(error.message).toBe(message);
    }
  });

  it('changes the password and renews the recovery code on the same content key', async () => {
    const created = await createEnvelope(PLAIN, 'vecchia-password', CODE);
    const changed = await changePassword(created.state, 'nuova-password');
    expect(await verifyPassword(changed, 'nuova-password')).toBe(true);
    expect(await verifyPassword(changed, 'vecchia-password')).toBe(false);
    const { state, code } = await resetRecovery(changed);
    const saved = await sealWithState(PLAIN, state);
    expect((await openEnvelope(saved, code, 'recovery')).plaintext).toBe(PLAIN);
    expect((await openEnvelope(saved, 'nuova-password', 'password')).plaintext).toBe(PLAIN);
    expect(await rejection(openEnvelope(saved, CODE, 'recovery'))).toBeInstanceOf(WrongSecret);
    expect(await rejection(openEnvelope(saved, 'vecchia-password', 'password'))).toBeInstanceOf(WrongSecret);
  });

  it.each([
    ['{"format":"scriptor","chapters":[]}', false],
    ['', false],
    ['not json', false],
    [' {"scriptor":"encrypted"}', false],
    ['{"scriptor":"encrypted"}', true],
  ])('isEncrypted(%j) is %s', (text, expected) => {
    expect(isEncrypted(text)).toBe(expected);
  });
});

// The password envelope of a protected thesis: a random content key encrypts the thesis
// text and is stored twice, wrapped under the password and under the recovery code.
import { i18nMark } from '../i18n';
import { base64ToBytes, bytesToBase64 } from './base64';

export const PBKDF2_ITERATIONS = 310000;
/** Counts outside this range are refused: too few is no protection, too many would hang the page. */
const MIN_ITERATIONS = 1000;
const MAX_ITERATIONS = 10_000_000;

export const RECOVERY_ALPHABET = 'ABCDEFGHJKMNPQRSTVWXYZ0123456789';

export interface SealedDocument {
  iv: string;
  data: string;
}

export interface KeyWrap {
  salt: string;
  iv: string;
  wrap: string;
}

export interface EncryptionEnvelope {
  scriptor: 'encrypted';
  v: 1;
  cipher: 'AES-GCM-256';
  kdf: 'PBKDF2-SHA256';
  iter: number;
  doc: SealedDocument;
  pw: KeyWrap;
  rk: KeyWrap;
  hint?: string;
}

/** Protection of the open thesis; the content key stays the same until protection is switched off. */
export interface CryptoState {
  cek: CryptoKey;
  pw: KeyWrap;
  rk: KeyWrap;
  iter: number;
  hint?: string;
}

export type UnlockMode = 'password' | 'recovery';

export const CRYPTO_UNAVAILABLE = i18nMark('La cifratura non è disponibile su questo sistema.');
export const WRONG_PASSWORD = i18nMark('Password non corretta.');
export const WRONG_RECOVERY = i18nMark('Codice di recupero non corretto.');
const DAMAGED = i18nMark('Il file protetto è danneggiato.');
const BAD_ITERATIONS = i18nMark('Il file protetto indica un numero di iterazioni non valido.');
const UNKNOWN_FORMAT = i18nMark('Il file protetto usa un formato di cifratura che questa versione di Scriptor non conosce.');

/** The secret did not unwrap the content key; the unlock prompt asks again. */
export class WrongSecret extends Error {
  constructor(mode: UnlockMode) {
    super(mode === 'password' ? WRONG_PASSWORD : WRONG_RECOVERY);
    this.name = 'WrongSecret';
  }
}

function subtle(): SubtleCrypto {
  const api = globalThis.crypto;
  if (!api?.subtle || typeof api.getRandomValues !== 'function') throw new Error(CRYPTO_UNAVAILABLE);
  return api.subtle;
}

function randomBytes(length: number): Uint8Array<ArrayBuffer> {
  subtle();
  return globalThis.crypto.getRandomValues(new Uint8Array(length));
}

const encoder = new TextEncoder();

export function normalizeRecovery(input: string): string {
  return input
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, '')
    .replace(/[IL]/g, '1')
    .replace(/O/g, '0')
    .replace(/U/g, 'V');
}

/** 160 random bits as 32 symbols of five bits, in groups of five joined by dashes. */
export function generateRecoveryCode(): string {
  const bytes = randomBytes(20);
  let symbols = '';
  let buffer = 0;
  let bits = 0;
  for (const byte of bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      symbols += RECOVERY_ALPHABET[(buffer >> bits) & 31];
    }
    buffer &= (1 << bits) - 1;
  }
  return symbols.match(/.{1,5}/g)!.join('-');
}

async function deriveWrappingKey(secret: string, salt: Uint8Array<ArrayBuffer>, iterations: number): Promise<CryptoKey> {
  const api = subtle();
  const base = await api.importKey('raw', encoder.encode(secret.normalize('NFKC')), 'PBKDF2', false, ['deriveKey']);
  return api.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations },
    base,
    { name: 'AES-GCM', length: 256 },
    false,
    ['wrapKey', 'unwrapKey'],
  );
}

async function wrapContentKey(cek: CryptoKey, secret: string, iterations: number): Promise<KeyWrap> {
  const salt = randomBytes(16);
  const iv = randomBytes(12);
  const key = await deriveWrappingKey(secret, salt, iterations);
  const wrap = new Uint8Array(await subtle().wrapKey('raw', cek, key, { name: 'AES-GCM', iv }));
  return { salt: bytesToBase64(salt), iv: bytesToBase64(iv), wrap: bytesToBase64(wrap) };
}

/** Null when the secret does not open the wrap (AES-GCM authentication fails). */
async function unwrapContentKey(wrap: KeyWrap, secret: string, iterations: number): Promise<CryptoKey | null> {
  const wrapped = base64ToBytes(wrap.wrap);
  const iv = base64ToBytes(wrap.iv);
  const key = await deriveWrappingKey(secret, base64ToBytes(wrap.salt), iterations);
  try {
    // Extractable, so that a new password or recovery code can wrap the same key.
    return await subtle().unwrapKey(
      'raw',
      wrapped,
      key,
      { name: 'AES-GCM', iv },
      { name: 'AES-GCM', length: 256 },
      true,
      ['encrypt', 'decrypt'],
    );
  } catch {
    return null;
  }
}

async function sealDocument(plaintext: string, cek: CryptoKey): Promise<SealedDocument> {
  const iv = randomBytes(12);
  const data = new Uint8Array(await subtle().encrypt({ name: 'AES-GCM', iv }, cek, encoder.encode(plaintext)));
  return { iv: bytesToBase64(iv), data: bytesToBase64(data) };
}

function envelopeText(doc: SealedDocument, state: Omit<CryptoState, 'cek'>): string {
  const envelope: EncryptionEnvelope = {
    scriptor: 'encrypted',
    v: 1,
    cipher: 'AES-GCM-256',
    kdf: 'PBKDF2-SHA256',
    iter: state.iter,
    doc,
    pw: state.pw,
    rk: state.rk,
  };
  if (state.hint) envelope.hint = state.hint;
  return JSON.stringify(envelope);
}

function parseEnvelope(text: string): unknown {
  if (!text.startsWith('{')) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// A plain thesis has "scriptor" only as a value; without the key anywhere it is not parsed just to look.
const ENVELOPE_KEY = /"scriptor"\s*:/;

export function isEncrypted(text: string): boolean {
  if (!ENVELOPE_KEY.test(text)) return false;
  const value = parseEnvelope(text);
  return isRecord(value) && value.scriptor === 'encrypted';
}

export function envelopeHint(text: string): string | undefined {
  const value = parseEnvelope(text);
  return isRecord(value) && typeof value.hint === 'string' && value.hint ? value.hint : undefined;
}

/** True when the sealed text carries the state's password or recovery wrap: that protected thesis wrote it. */
export function sealedUnderState(text: string, state: CryptoState): boolean {
  const value = parseEnvelope(text);
  const wrapOf = (wrap: unknown) => (isRecord(wrap) ? wrap.wrap : undefined);
  return isRecord(value) && (wrapOf(value.pw) === state.pw.wrap || wrapOf(value.rk) === state.rk.wrap);
}

function hasStrings(value: unknown, keys: string[]): boolean {
  return isRecord(value) && keys.every((key) => typeof value[key] === 'string');
}

/** Reads and checks the envelope's shape; every flaw is reported as a damaged file. */
function readEnvelope(text: string): EncryptionEnvelope {
  const value = parseEnvelope(text);
  if (
    !isRecord(value) ||
    value.scriptor !== 'encrypted' ||
    !hasStrings(value.doc, ['iv', 'data']) ||
    !hasStrings(value.pw, ['salt', 'iv', 'wrap']) ||
    !hasStrings(value.rk, ['salt', 'iv', 'wrap'])
  ) {
    throw new Error(DAMAGED);
  }
  // Another version or cipher would only fail to unwrap and be taken for a wrong password.
  if (value.v !== 1 || value.cipher !== 'AES-GCM-256' || value.kdf !== 'PBKDF2-SHA256') throw new Error(UNKNOWN_FORMAT);
  const iter = value.iter;
  if (typeof iter !== 'number' || !Number.isInteger(iter) || iter < MIN_ITERATIONS || iter > MAX_ITERATIONS) {
    throw new Error(BAD_ITERATIONS);
  }
  return value as unknown as EncryptionEnvelope;
}

export async function createEnvelope(
  plaintext: string,
  password: string,
  recoveryCode: string,
  hint?: string,
): Promise<{ envelope: string; state: CryptoState }> {
  const cek = await subtle().generateKey({ name: 'AES-GCM', length: 256 }, true, ['encrypt', 'decrypt']);
  const iter = PBKDF2_ITERATIONS;
  const [doc, pw, rk] = await Promise.all([
    sealDocument(plaintext, cek),
    wrapContentKey(cek, password, iter),
    wrapContentKey(cek, normalizeRecovery(recoveryCode), iter),
  ]);
  const state: CryptoState = hint ? { cek, pw, rk, iter, hint } : { cek, pw, rk, iter };
  return { envelope: envelopeText(doc, state), state };
}

/** A fresh document IV each time; the wraps, count and hint come from the state unchanged. */
export async function sealWithState(plaintext: string, state: CryptoState): Promise<string> {
  return envelopeText(await sealDocument(plaintext, state.cek), state);
}

export async function openEnvelope(
  text: string,
  secret: string,
  mode: UnlockMode,
): Promise<{ plaintext: string; state: CryptoState }> {
  subtle();
  const envelope = readEnvelope(text);
  const wrap = mode === 'password' ? envelope.pw : envelope.rk;
  const cek = await decodeOrDamaged(() =>
    unwrapContentKey(wrap, mode === 'password' ? secret : normalizeRecovery(secret), envelope.iter),
  );
  if (!cek) throw new WrongSecret(mode);
  const plain = await decodeOrDamaged(async () => {
    const iv = base64ToBytes(envelope.doc.iv);
    return subtle().decrypt({ name: 'AES-GCM', iv }, cek, base64ToBytes(envelope.doc.data));
  });
  const state: CryptoState = { cek, pw: envelope.pw, rk: envelope.rk, iter: envelope.iter };
  if (typeof envelope.hint === 'string' && envelope.hint) state.hint = envelope.hint;
  return { plaintext: new TextDecoder().decode(plain), state };
}

/** Bad Base64, a bad IV length or a document that fails authentication: the file is damaged. */
async function decodeOrDamaged<T>(step: () => Promise<T>): Promise<T> {
  try {
    return await step();
  } catch (e) {
    if (e instanceof Error && e.message === CRYPTO_UNAVAILABLE) throw e;
    throw new Error(DAMAGED);
  }
}

export async function verifyPassword(state: CryptoState, password: string): Promise<boolean> {
  return (await unwrapContentKey(state.pw, password, state.iter)) !== null;
}

export async function changePassword(state: CryptoState, newPassword: string): Promise<CryptoState> {
  return { ...state, pw: await wrapContentKey(state.cek, newPassword, state.iter) };
}

export async function resetRecovery(state: CryptoState): Promise<{ state: CryptoState; code: string }> {
  const code = generateRecoveryCode();
  return { state: { ...state, rk: await wrapContentKey(state.cek, normalizeRecovery(code), state.iter) }, code };
}

// The unlock code of a thesis frozen for the print shop: only a salted hash of it is stored.
import { randomHex, sha256 } from '../../document/digest';

// Stored hashes depend on this word: it never changes.
const HASH_PREFIX = 'scriptor-freeze:';

/** Fewest characters of a code, surrounding white space not counted. */
export const MIN_UNLOCK_CODE_LENGTH = 4;

/**
 * The code as it is hashed: without surrounding white space and in composed form, so that a code
 * typed with a combining accent unlocks a thesis frozen with the precomposed letter.
 */
function typedCode(code: string): string {
  return code.trim().normalize('NFC');
}

export function isUsableUnlockCode(code: string): boolean {
  return [...typedCode(code)].length >= MIN_UNLOCK_CODE_LENGTH;
}

export function newUnlockSalt(): string {
  return randomHex(16);
}

export function hashUnlockCode(code: string, salt: string): Promise<string> {
  return sha256(new TextEncoder().encode(`${HASH_PREFIX}${salt}:${typedCode(code)}`));
}

export async function verifyUnlockCode(code: string, salt: string, pinHash: string): Promise<boolean> {
  return (await hashUnlockCode(code, salt)) === pinHash;
}

// The sRGB IEC61966-2.1 profile the output intent names (ICC version 2, which every PDF/A
// part accepts), carried inline in the converter's chunk and decoded once per session.
import profileUrl from '../../assets/sRGB.icc?inline';
import { base64ToBytes } from '../../document/base64';

let decoded: Uint8Array | null = null;

export function srgbProfile(): Uint8Array {
  decoded ??= base64ToBytes(profileUrl.slice(profileUrl.indexOf(',') + 1));
  return decoded;
}

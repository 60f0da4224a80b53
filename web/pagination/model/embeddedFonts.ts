// Fonts embedded in a document are obfuscated: their first 32 bytes are XORed with a key made of
// the font key's GUID, its hexadecimal digits read from the end.

/** The font file, or undefined when the key is not a GUID of 32 hexadecimal digits. */
export function deobfuscateFont(data: Uint8Array, fontKey: string): Uint8Array | undefined {
  const digits = fontKey.replace(/[{}-]/g, '');
  if (!/^[0-9a-fA-F]{32}$/.test(digits)) return undefined;
  const key = Array.from({ length: 16 }, (_, i) => parseInt(digits.slice(30 - 2 * i, 32 - 2 * i), 16));
  const font = data.slice();
  for (let i = 0; i < Math.min(32, font.length); i++) font[i] ^= key[i % 16];
  return font;
}

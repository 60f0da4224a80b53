// Character sets of dictionary files: Hunspell pairs name theirs in the .aff ("SET ..."), in
// spellings that browsers' decoders do not all know.

/** The decoder label for a charset name as dictionaries write it. */
export function normalizeCharset(name: string): string {
  const value = name.trim().toLowerCase();
  if (value === '' || value === 'utf-8' || value === 'utf8') return 'utf-8';
  if (value.startsWith('iso8859-') || value.startsWith('iso-8859-')) return `iso-8859-${value.slice(value.lastIndexOf('-') + 1)}`;
  if (value.startsWith('microsoft-cp')) return `windows-${value.slice('microsoft-cp'.length)}`;
  if (value.startsWith('cp')) return `windows-${value.slice(2)}`;
  if (value.startsWith('tis620')) return 'tis-620';
  return value;
}

function decode(bytes: Uint8Array, label: string, fatal: boolean): string {
  return new TextDecoder(label, { fatal }).decode(bytes);
}

/**
 * Decodes a dictionary file. UTF-8 is read strictly: a stray byte means the file is really in a
 * single-byte code page, most often windows-1252. A charset the platform does not know is read as
 * UTF-8 rather than refused.
 */
export function decodeDictionaryText(bytes: Uint8Array, charset = 'utf-8'): string {
  const label = normalizeCharset(charset);
  let text: string;
  try {
    text = decode(bytes, label, label === 'utf-8');
  } catch {
    text = decode(bytes, label === 'utf-8' ? 'windows-1252' : 'utf-8', false);
  }
  return text.startsWith('\uFEFF') ? text.slice(1) : text;
}

/** The charset an .aff declares for itself and its .dic; UTF-8 when it names none. */
export function affCharset(affBytes: Uint8Array): string {
  const head = decode(affBytes.subarray(0, 8000), 'latin1', false).replace(/^\u00EF\u00BB\u00BF/, '');
  const match = /^SET[ \t]+(\S+)/m.exec(head);
  return match ? normalizeCharset(match[1]) : 'utf-8';
}

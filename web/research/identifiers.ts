// What a pasted text names: a DOI, an ISBN or a web address.

export type IdentifierKind = 'doi' | 'isbn' | 'url' | null;

export interface DetectedIdentifier {
  kind: IdentifierKind;
  value: string;
}

const DOI = /10\.\d{4,9}\/[^\s"<>]+/;
const DOI_START = /^10\.\d{4,9}\//;

/** Cuts one trailing full stop, comma or semicolon, and closing brackets with no partner inside. */
function trimDoi(doi: string): string {
  let value = doi.replace(/[.,;]$/, '');
  for (;;) {
    const last = value.at(-1);
    const opening = last === ')' ? '(' : last === ']' ? '[' : null;
    if (!opening) return value;
    const opened = value.split(opening).length - 1;
    const closed = value.split(last!).length - 1;
    if (closed <= opened) return value;
    value = value.slice(0, -1).replace(/[.,;]$/, '');
  }
}

export function detectIdentifier(text: string): DetectedIdentifier {
  const trimmed = text.trim();
  const doi = DOI.exec(trimmed);
  if (doi) return { kind: 'doi', value: trimDoi(doi[0]) };
  const compact = trimmed.replace(/[\s-]+/g, '').replace(/^isbn:?/i, '');
  if (/^(\d{9}[\dXx]|97[89]\d{9}[\dXx])$/.test(compact)) return { kind: 'isbn', value: compact.toUpperCase() };
  if (/^https?:\/\//i.test(trimmed)) return { kind: 'url', value: trimmed };
  if (/^www\./i.test(trimmed)) return { kind: 'url', value: `https://${trimmed}` };
  return { kind: null, value: trimmed };
}

/**
 * A DOI as it is stored: the bare name, whether it was written as a resolver address or
 * after "doi:"; anything else is kept as written.
 */
export function bareDoi(text: string): string {
  const value = text.trim().replace(/^doi:\s*/i, '').replace(/^https?:\/\/(dx\.)?doi\.org\//i, '');
  return DOI_START.test(value) ? value : text.trim();
}

/** True when a text, less a leading "doi:", starts like a DOI. */
export function looksLikeDoi(text: string): boolean {
  return DOI_START.test(bareDoi(text));
}

// A text block's text with, for each character, the document position it came from. Inline nodes
// that are not text (notes, citations, breaks) stand in the text without a position, so a span
// across them cannot be marked or replaced.

export interface TextMap {
  text: string;
  /** One entry per UTF-16 code unit of `text`; null where the character has no place in the document. */
  positions: (number | null)[];
  /** The block's content range. */
  from: number;
  to: number;
}

export function textRange(map: TextMap, offset: number, length: number): { from: number; to: number } | null {
  if (length <= 0 || offset < 0 || offset + length > map.text.length) return null;
  const span = map.positions.slice(offset, offset + length);
  if (span.some((position) => position === null)) return null;
  const from = span[0] as number;
  const last = span[span.length - 1] as number;
  // Consecutive positions only: a span that the document splits cannot be one range.
  return last - from === length - 1 ? { from, to: last + 1 } : null;
}

/** The first character whose document position is at or after `position`; the text's length when none. */
export function indexAtPosition(map: TextMap, position: number): number {
  const index = map.positions.findIndex((at) => at !== null && at >= position);
  return index === -1 ? map.text.length : index;
}

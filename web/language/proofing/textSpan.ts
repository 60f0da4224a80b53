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
  const from = map.positions[offset];
  if (from === null) return null;
  // Consecutive positions only: a span that an inline node or a block boundary splits cannot be one range.
  for (let i = 1; i < length; i++) if (map.positions[offset + i] !== from + i) return null;
  return { from, to: from + length };
}

/** The first character whose document position is at or after `position`; the text's length when none. */
export function indexAtPosition(map: TextMap, position: number): number {
  const index = map.positions.findIndex((at) => at !== null && at >= position);
  return index === -1 ? map.text.length : index;
}

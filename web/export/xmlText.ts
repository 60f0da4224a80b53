// Text as XML 1.0 can carry it. Thesis text pasted from other programs may hold control
// characters or broken surrogate pairs, and one of them makes the whole XML part unreadable.

// U+0009, U+000A and U+000D are the only controls XML 1.0 allows; U+FFFE and U+FFFF are not
// characters at all; a surrogate is allowed only as half of a pair.
const FORBIDDEN = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const PAGE_BREAKS = /[\u000B\u000C]/g;

/**
 * The text without the characters XML 1.0 forbids. Where the format has a line break, pass
 * it as `lineBreak`: the vertical tab and the form feed, which stand for one in pasted text,
 * become it instead of vanishing.
 */
export function xmlSafeText(text: string, lineBreak?: string): string {
  const kept = lineBreak === undefined ? text : text.replace(PAGE_BREAKS, lineBreak);
  return kept.replace(FORBIDDEN, '');
}

const XML_ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

/** Text for an XML part, in content and in double-quoted attribute values alike. */
export function escapeXml(text: string): string {
  return xmlSafeText(text).replace(/[&<>"]/g, (ch) => XML_ESCAPES[ch]);
}

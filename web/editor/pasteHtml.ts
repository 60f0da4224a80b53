// Clipboard HTML from word processors and web pages, made fit for the schema's parse rules.

/**
 * Removes comments and office paragraph markers and maps heading levels onto the two the
 * thesis uses: h1 becomes h2, h4 to h6 become h3. Everything else is left to the schema.
 */
export function cleanPastedHtml(html: string): string {
  return html
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/<\/?o:p\b[^>]*>/gi, '')
    .replace(/<(\/?)h1(?=[\s>/])/gi, '<$1h2')
    .replace(/<(\/?)h[4-6](?=[\s>/])/gi, '<$1h3');
}

/** One paragraph per non-blank line, trimmed (notes dropped or inserted into the text). */
export function textToParagraphs(text: string): { type: 'paragraph'; content: { type: 'text'; text: string }[] }[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .map((line) => ({ type: 'paragraph', content: [{ type: 'text', text: line }] }));
}

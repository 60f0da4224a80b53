// Clipboard HTML from word processors and web pages, made fit for the schema's parse rules.

/**
 * Removes comments and office paragraph markers, maps heading levels onto the two the thesis
 * uses (h1 becomes h2, h4 to h6 become h3) and turns tables into paragraphs. Everything else is
 * left to the schema.
 */
export function cleanPastedHtml(html: string): string {
  const cleaned = html
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/<\/?o:p\b[^>]*>/gi, '')
    .replace(/<(\/?)h1(?=[\s>/])/gi, '<$1h2')
    .replace(/<(\/?)h[4-6](?=[\s>/])/gi, '<$1h3');
  return /<table\b/i.test(cleaned) ? tablesAsParagraphs(cleaned) : cleaned;
}

const BLOCK_TAGS = new Set(['P', 'DIV', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'LI', 'UL', 'OL', 'BLOCKQUOTE', 'TABLE']);

/**
 * The schema has no table: each row becomes a paragraph whose cells are apart by a tab (kept as
 * typed, not folded into a space), and the blocks inside a cell by a space, so no word of one
 * cell runs into the next.
 */
function tablesAsParagraphs(html: string): string {
  const page = new DOMParser().parseFromString(html, 'text/html');
  const tab = () => {
    const span = page.createElement('span');
    span.setAttribute('style', 'white-space: pre');
    span.textContent = '\t';
    return span;
  };
  // Innermost tables first, so a table inside a cell is already text when its cell is read.
  for (const table of [...page.querySelectorAll('table')].reverse()) {
    const rows = [...table.rows].map((row) => {
      const paragraph = page.createElement('p');
      [...row.cells].forEach((cell, index) => {
        if (index > 0) paragraph.append(tab());
        paragraph.append(...inlineContent(cell));
      });
      return paragraph;
    });
    table.replaceWith(...rows);
  }
  return page.body.innerHTML;
}

/** A cell's inline content, with a space where one block of it ends and the next begins. */
function inlineContent(element: Element): Node[] {
  const nodes: Node[] = [];
  for (const child of [...element.childNodes]) {
    if (child instanceof Element && BLOCK_TAGS.has(child.tagName)) {
      if (nodes.length > 0) nodes.push(element.ownerDocument.createTextNode(' '));
      nodes.push(...inlineContent(child));
    } else {
      nodes.push(child);
    }
  }
  return nodes;
}

/** One paragraph per non-blank line, trimmed (notes dropped or inserted into the text). */
export function textToParagraphs(text: string): { type: 'paragraph'; content: { type: 'text'; text: string }[] }[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .map((line) => ({ type: 'paragraph', content: [{ type: 'text', text: line }] }));
}

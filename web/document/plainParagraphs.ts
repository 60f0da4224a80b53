// Plain text as the thesis settings hold it (dedication, acknowledgements): paragraphs parted by
// blank lines, each a list of its lines.

export function plainTextParagraphs(text: string): string[][] {
  return text
    .replace(/\r\n?/g, '\n')
    .split(/\n\s*\n/)
    .map((paragraph) => paragraph.trim())
    .filter((paragraph) => paragraph !== '')
    .map((paragraph) => paragraph.split('\n'));
}

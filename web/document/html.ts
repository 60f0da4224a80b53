// HTML from imported files is only ever read inside an inert document: its scripts never run
// and its images, frames and style sheets never load.
import { plainTextParagraphs } from './plainParagraphs';

export function parseInertHtml(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

const HTML_ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Code points an HTML document may not hold: controls other than white space, and the two
// noncharacters of every plane's end that text in the wild still carries.
const FORBIDDEN_IN_HTML = /[\u0000-\u0008\u000b\u000e-\u001f\u007f-\u009f\ufffe\uffff]/g;

// Safe in text and in quoted attribute values alike. Stored files may hold any value where a
// text is expected: null and undefined write nothing, anything else its text form.
export function escapeHtml(value: unknown): string {
  return (value == null ? '' : String(value)).replace(FORBIDDEN_IN_HTML, '').replace(/[&<>"']/g, (c) => HTML_ESCAPES[c]);
}

/** Blank-line separated paragraphs; single line breaks inside one become hard breaks. */
export function plainTextParagraphsHtml(text: string): string {
  return plainTextParagraphs(text)
    .map((lines) => `<p>${lines.map(escapeHtml).join('<br>')}</p>`)
    .join('\n');
}

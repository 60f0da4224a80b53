// HTML from imported files is only ever read inside an inert document: its scripts never run
// and its images, frames and style sheets never load.

export function parseInertHtml(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

const HTML_ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Safe in text and in quoted attribute values alike.
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => HTML_ESCAPES[c]);
}

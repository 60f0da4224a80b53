// HTML from imported files is only ever read inside an inert document: its scripts never run
// and its images, frames and style sheets never load.

export function parseInertHtml(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

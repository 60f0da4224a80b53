// Page numbers of running heads and feet. The paginator counts pages, note calls and notes with
// CSS counters, and the browser recounts the counters of the whole document at each of the many
// measurements the paginator makes on a page: the preview slows down with every page laid out.
// Instead each page carries its number in a custom property, set as it is laid out, the count of
// pages comes once at the end, and the paginator's own counters are switched off (the thesis HTML
// writes its note numbers itself).

const PAGE_NUMBER_PROPERTY = '--gx-page-number';
const PAGE_COUNT_PROPERTY = '--gx-page-count';

/** The CSS `content` of the page's number and of the count of pages; empty until known. */
export const PAGE_NUMBER_CONTENT = `var(${PAGE_NUMBER_PROPERTY}, "")`;
export const PAGE_COUNT_CONTENT = `var(${PAGE_COUNT_PROPERTY}, "")`;

const asCssString = (n: number | string) => `"${String(n).replace(/[^0-9]/g, '')}"`;

/** A page-layout hook: the page shows its own number, the one the paginator gave it. */
export function numberPage(page: Element): void {
  (page as HTMLElement).style.setProperty(PAGE_NUMBER_PROPERTY, asCssString((page as HTMLElement).dataset.pageNumber ?? ''));
}

/**
 * Every page under the host shows the count of pages. It is set on the margin boxes, whose
 * content shows it: set higher up, it would restyle every element of every page at once.
 */
export function showPageCount(host: ParentNode, pages: number): void {
  const count = asCssString(pages);
  for (const box of host.querySelectorAll<HTMLElement>('.pagedjs_margin-content')) box.style.setProperty(PAGE_COUNT_PROPERTY, count);
}

// The paginator takes every counter-increment of the stylesheets it reads as its own, so these
// rules stand in a sheet of the document's, after the paginator's.
const COUNTERS_OFF = [
  // The paginator sets the count of pages on the pages' container when it is done. Only the
  // container reads it; inherited, it would restyle every element of every page at that moment.
  '@property --pagedjs-page-count { syntax: "<integer>"; inherits: false; initial-value: 0; }',
  '.pagedjs_pages .pagedjs_page { counter-increment: none; }',
  '.pagedjs_pages .pagedjs_area [data-footnote-call] { counter-increment: none; }',
  // A note is a block: as a list item it would count in the list-item counter, and show a marker.
  '.pagedjs_pages [data-footnote-marker], .pagedjs_pages [data-footnote-marker]:not([data-split-from]) { display: block; counter-increment: none; }',
].join('\n');

/** Switches the paginator's counters off in the document until the returned function is called. */
export function switchCountersOff(): () => void {
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(COUNTERS_OFF);
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  return () => {
    document.adoptedStyleSheets = document.adoptedStyleSheets.filter((adopted) => adopted !== sheet);
  };
}

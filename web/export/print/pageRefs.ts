// Page numbers of the contents and of cross-references. The paginator's own target-counter
// handler, after every page, walks every page laid out so far for every reference it can
// resolve, reading each page's computed style: past some hundred pages that is most of the
// preview's time. Here each page is read once, as it is laid out: its ids give their targets
// its number, and its references take theirs now or as soon as the target's page is laid out.

/** The references that show the page of their data-href target. */
export const PAGE_REFERENCES = '.gx-toc-page, .gx-xref-page';
/** Set on a reference once its target's page is known; the stylesheet shows it. */
export const TARGET_PAGE_ATTRIBUTE = 'data-target-page';

/** A page-layout hook for one pagination run. Pages count from 1 (the stylesheet resets no page counter). */
export function pageReferenceResolver(): (page: Element) => void {
  const pageOf = new Map<string, string>();
  const waiting = new Map<string, Element[]>();
  const show = (reference: Element, page: string) => reference.setAttribute(TARGET_PAGE_ATTRIBUTE, page);
  return (page) => {
    const number = (page as HTMLElement).dataset.pageNumber ?? '';
    for (const target of page.querySelectorAll('[id]')) {
      // The first element with an id is the target, as for a fragment link.
      if (pageOf.has(target.id)) continue;
      pageOf.set(target.id, number);
      for (const reference of waiting.get(target.id) ?? []) show(reference, number);
      waiting.delete(target.id);
    }
    for (const reference of page.querySelectorAll(PAGE_REFERENCES)) {
      const id = (reference.getAttribute('data-href') ?? '').replace(/^#/, '');
      const known = pageOf.get(id);
      if (known !== undefined) show(reference, known);
      else waiting.set(id, [...(waiting.get(id) ?? []), reference]);
    }
  };
}

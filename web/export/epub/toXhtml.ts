// The renderer writes HTML; an e-book's content documents must be XML. Text replacement cannot
// close every void element or expand every entity, so the HTML is parsed and written out again.
import { parseInertHtml } from '../../document/html';
import { xmlSafeText } from '../xmlText';

/**
 * The fragment as well-formed XHTML. `edit` may change the parsed body first; lazy loading is
 * dropped, since an e-book holds every resource itself.
 */
export function toXhtml(html: string, edit?: (body: HTMLElement) => void): string {
  const { body } = parseInertHtml(`<!DOCTYPE html><html><head></head><body>${html}</body></html>`);
  for (const element of body.querySelectorAll('[loading]')) {
    if (element.getAttribute('loading') === 'lazy') element.removeAttribute('loading');
  }
  edit?.(body);
  const serializer = new XMLSerializer();
  return xmlSafeText([...body.childNodes].map((node) => serializer.serializeToString(node)).join(''));
}

// What PDF/A forbids in a document's behaviour: actions that run, play, submit or open something,
// forms, attachments and the annotation kinds that carry them. The document is cleaned where
// such things usually sit, then searched whole, so that one left in an odd place is found.
import { PDFArray, PDFDict, PDFName, PDFNumber, PDFRef, PDFStream, type PDFContext, type PDFObject } from 'pdf-lib';
import { arrayOf, childrenOf, dictOf, pdfName } from './pdfObjects';

/** Link actions: to a place in the document and to an outside address. */
const KEPT_ACTIONS = new Set(['/URI', '/GoTo']);
/** Actions PDF/A does not allow anywhere. */
const FORBIDDEN_ACTIONS = new Set([
  '/JavaScript', '/Launch', '/Sound', '/Movie', '/ResetForm', '/ImportData', '/Hide', '/SetOCGState', '/Rendition',
  '/Trans', '/GoTo3DView', '/SubmitForm', '/GoToE', '/RichMediaExecute',
]);
/**
 * Annotations that go: form widgets (without their form a widget is a dead control, and a
 * button's appearance is not one PDF/A accepts), attached files, and the media kinds PDF/A forbids.
 */
const DROPPED_ANNOTATIONS = new Set(['/Widget', '/FileAttachment', '/Sound', '/Movie', '/Screen', '/3D', '/RichMedia']);
const NAME_TREES_DROPPED = ['JavaScript', 'EmbeddedFiles', 'AlternatePresentations'];

const subtypeOf = (dict: PDFDict | undefined) => String(dict?.get(pdfName('Subtype')));

/** Keeps a link action (without the actions chained after it) and removes any other. */
function cleanAction(context: PDFContext, owner: PDFDict): void {
  const action = dictOf(context, owner.get(pdfName('A')));
  if (!action) return;
  if (KEPT_ACTIONS.has(String(action.get(pdfName('S'))))) action.delete(pdfName('Next'));
  else owner.delete(pdfName('A'));
}

// Annotations print; the dropped kinds go; only link actions stay.
function cleanAnnotations(context: PDFContext, annots: PDFArray): void {
  for (let index = annots.size() - 1; index >= 0; index--) {
    if (DROPPED_ANNOTATIONS.has(subtypeOf(dictOf(context, annots.get(index))))) annots.remove(index);
  }
  for (const entry of annots.asArray()) {
    const annotation = dictOf(context, entry);
    if (!annotation) continue;
    annotation.set(pdfName('F'), PDFNumber.of(4));
    annotation.delete(pdfName('AA'));
    cleanAction(context, annotation);
  }
}

/** Every item of the outline (bookmarks), each once even in a damaged, circular outline. */
function outlineItems(context: PDFContext, outlines: PDFDict | undefined): PDFDict[] {
  const items: PDFDict[] = [];
  const seen = new Set<PDFDict>();
  const visitSiblings = (first: PDFObject | undefined) => {
    for (let item = dictOf(context, first); item && !seen.has(item); item = dictOf(context, item.get(pdfName('Next')))) {
      seen.add(item);
      items.push(item);
      visitSiblings(item.get(pdfName('First')));
    }
  };
  if (outlines) visitSiblings(outlines.get(pdfName('First')));
  return items;
}

/** Removes what runs or is attached from the catalog, the name trees, the outline and every page. */
export function removeActiveContent(context: PDFContext, catalog: PDFDict, pages: readonly PDFDict[]): void {
  for (const key of ['AA', 'OpenAction', 'AcroForm']) catalog.delete(pdfName(key));
  const names = dictOf(context, catalog.get(pdfName('Names')));
  for (const key of NAME_TREES_DROPPED) names?.delete(pdfName(key));
  for (const item of outlineItems(context, dictOf(context, catalog.get(pdfName('Outlines'))))) cleanAction(context, item);
  for (const page of pages) {
    page.delete(pdfName('AA'));
    const annots = arrayOf(context, page.get(pdfName('Annots')));
    if (annots) cleanAnnotations(context, annots);
  }
}

/** Why the document still is not one PDF/A accepts, searched over everything the catalog reaches; null when nothing is left. */
export function activeContentLeft(context: PDFContext, root: PDFObject | undefined): string | null {
  const seen = new Set<PDFObject>();
  const pending: (PDFObject | undefined)[] = [root];
  while (pending.length > 0) {
    const value = pending.pop();
    if (!value || seen.has(value)) continue;
    seen.add(value);
    if (value instanceof PDFRef) {
      pending.push(context.lookup(value));
      continue;
    }
    const dict = value instanceof PDFStream ? value.dict : value instanceof PDFDict ? value : undefined;
    if (dict) {
      const type = dict.get(pdfName('Type'));
      if (dict.has(pdfName('JS')) || ((!type || type === PDFName.of('Action')) && FORBIDDEN_ACTIONS.has(String(dict.get(pdfName('S')))))) return 'action';
      if (dict.has(pdfName('EF')) || type === PDFName.of('EmbeddedFile')) return 'attachment';
      if (dict.has(pdfName('Rect')) && DROPPED_ANNOTATIONS.has(subtypeOf(dict))) return 'annotation';
    }
    pending.push(...childrenOf(value));
  }
  return null;
}

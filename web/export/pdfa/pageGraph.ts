// What the pages of a PDF draw with: every font and every content stream reached through the
// pages' own resources (inherited ones too), the forms, patterns and soft masks they draw, the
// glyph procedures of drawn fonts and the appearances of annotations. Also whether every page
// and everything it refers to is really in the file: a file cut short still parses, with
// pages that point at objects that never arrived.
import { PDFArray, PDFDict, PDFRawStream, PDFRef, PDFStream, type PDFContext, type PDFDocument, type PDFObject, type PDFPage } from 'pdf-lib';
import { arrayOf, childrenOf, dictOf, pdfName, resolved } from './pdfObjects';

export interface PageGraph {
  /** Font dictionaries, with or without their /Type. */
  fonts: Set<PDFDict>;
  /** Streams of drawing operators. */
  contents: Set<PDFRawStream>;
}

const streamOf = (context: PDFContext, value: PDFObject | undefined) => {
  const object = resolved(context, value);
  return object instanceof PDFRawStream ? object : undefined;
};

const dictValues = (context: PDFContext, value: PDFObject | undefined): PDFObject[] => dictOf(context, value)?.values() ?? [];

class GraphWalk {
  readonly graph: PageGraph = { fonts: new Set(), contents: new Set() };
  private readonly seen = new Set<PDFDict>();

  constructor(private readonly context: PDFContext) {}

  /** A stream that draws (a form, a pattern, a glyph, an appearance) and the resources it draws with. */
  drawing(value: PDFObject | undefined): void {
    const stream = streamOf(this.context, value);
    if (!stream) return;
    this.graph.contents.add(stream);
    this.resources(stream.dict.get(pdfName('Resources')));
  }

  resources(value: PDFObject | undefined): void {
    const resources = dictOf(this.context, value);
    if (!resources || this.seen.has(resources)) return;
    this.seen.add(resources);
    for (const font of dictValues(this.context, resources.get(pdfName('Font')))) this.font(font);
    for (const object of dictValues(this.context, resources.get(pdfName('XObject')))) {
      if (dictOf(this.context, object)?.get(pdfName('Subtype')) === pdfName('Form')) this.drawing(object);
    }
    for (const pattern of dictValues(this.context, resources.get(pdfName('Pattern')))) {
      if (streamOf(this.context, pattern)) this.drawing(pattern);
      else this.resources(dictOf(this.context, dictOf(this.context, pattern)?.get(pdfName('Shading')))?.get(pdfName('Resources')));
    }
    for (const state of dictValues(this.context, resources.get(pdfName('ExtGState')))) {
      this.drawing(dictOf(this.context, dictOf(this.context, state)?.get(pdfName('SMask')))?.get(pdfName('G')));
    }
  }

  font(value: PDFObject | undefined): void {
    const font = dictOf(this.context, value);
    if (!font || this.graph.fonts.has(font)) return;
    this.graph.fonts.add(font);
    for (const descendant of arrayOf(this.context, font.get(pdfName('DescendantFonts')))?.asArray() ?? []) this.font(descendant);
    for (const glyph of dictValues(this.context, font.get(pdfName('CharProcs')))) this.drawing(glyph);
    this.resources(font.get(pdfName('Resources')));
  }

  page(page: PDFPage): void {
    const contents = resolved(this.context, page.node.get(pdfName('Contents')));
    for (const part of contents instanceof PDFArray ? contents.asArray() : [contents]) {
      const stream = streamOf(this.context, part);
      if (stream) this.graph.contents.add(stream);
    }
    this.resources(page.node.Resources());
    for (const annotation of arrayOf(this.context, page.node.get(pdfName('Annots')))?.asArray() ?? []) {
      for (const appearance of dictValues(this.context, dictOf(this.context, annotation)?.get(pdfName('AP')))) {
        if (streamOf(this.context, appearance)) this.drawing(appearance);
        else for (const state of dictValues(this.context, appearance)) this.drawing(state);
      }
    }
  }
}

export function pageGraph(context: PDFContext, pages: readonly PDFPage[]): PageGraph {
  const walk = new GraphWalk(context);
  for (const page of pages) walk.page(page);
  return walk.graph;
}

// Not followed from a page: the page tree (each page is checked as one) and the annotations, a
// stale reference to one being read as no annotation at all.
const NOT_FOLLOWED = new Set(['Parent', 'Annots'].map(pdfName));

/** True when a reference the page draws with (its inherited resources included) names no object of the file. */
function hasDanglingReference(context: PDFContext, page: PDFPage, checked: Set<PDFObject>): boolean {
  const pending: (PDFObject | undefined)[] = [...page.node.entries().filter(([key]) => !NOT_FOLLOWED.has(key)).map(([, value]) => value)];
  pending.push(page.node.Resources());
  while (pending.length > 0) {
    const value = pending.pop();
    if (!value || checked.has(value)) continue;
    checked.add(value);
    if (value instanceof PDFRef) {
      const target = context.lookup(value);
      if (target === undefined) return true;
      // Another page is checked as a page of its own.
      if (!(target instanceof PDFDict && target.get(pdfName('Type')) === pdfName('Page'))) pending.push(target);
    } else if (value instanceof PDFDict || value instanceof PDFStream || value instanceof PDFArray) {
      pending.push(...childrenOf(value));
    }
  }
  return false;
}

/** The pages, when the page tree and everything the pages refer to are in the file; else null. */
export function completePages(doc: PDFDocument): PDFPage[] | null {
  let pages: PDFPage[];
  try {
    pages = doc.getPages();
    if (pages.length === 0 || pages.length !== doc.catalog.Pages().Count().asNumber()) return null;
  } catch {
    return null;
  }
  const checked = new Set<PDFObject>();
  return pages.some((page) => hasDanglingReference(doc.context, page, checked)) ? null : pages;
}

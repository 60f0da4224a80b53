// Where the library's element trees can be changed before they become XML text. While a
// document is packed, the tree of its body, of each header and footer, of the notes, of the
// styles, of the numbering and of the settings goes through the registered passes in order; a pass returns the
// tree to write. The library itself is never patched and the packed text is never edited: the
// passes hang on the one document instance being packed.
//
// Trees are in the library's own form: an element is an object with one key, its qualified
// name, whose value is the list of its children (attributes as a child `{ _attr: {...} }`),
// a lone attribute object, or an empty object. Passes build new objects and leave the given
// ones alone, since the library shares some of them (a header is serialised twice).
import type { Document, IXmlableObject } from 'docx';
import type { PageEstimator } from './fields';

export type DocxPart = 'body' | 'header' | 'footer' | 'footnotes' | 'endnotes' | 'styles' | 'numbering' | 'settings';

export interface PassContext {
  document: Document;
  part: DocxPart;
  /** The relationship id (the number after "rId") of a header or footer. */
  relationshipId?: number;
}

export type WriterPass = (tree: IXmlableObject, context: PassContext) => IXmlableObject;

/** What the writer knows about a document that the library does not write itself. */
export interface DocumentFacts {
  mirrored: boolean;
  /** One entry per section, in order: whether its footnote numbers restart. */
  notesRestart: readonly boolean[];
  /** The page estimator the field passes ask; without it no page numbers are written. */
  pageNumbers?: PageEstimator;
}

const facts = new WeakMap<Document, DocumentFacts>();
const passes: WriterPass[] = [];

export function setDocumentFacts(document: Document, value: DocumentFacts): void {
  facts.set(document, value);
}

export function documentFacts(document: Document): DocumentFacts | undefined {
  return facts.get(document);
}

/** Adds a pass after those already registered; the returned function removes it. */
export function registerWriterPass(pass: WriterPass): () => void {
  passes.push(pass);
  return () => {
    const at = passes.indexOf(pass);
    if (at >= 0) passes.splice(at, 1);
  };
}

interface Preparable {
  prepForXml(context: unknown): IXmlableObject | undefined;
}

const attached = new WeakSet<Document>();

// Unbound, so that a stand-in made from the component (`Object.create`) serialises its own content.
function hang(component: Preparable, context: Omit<PassContext, 'document'>, document: Document): void {
  const own = component.prepForXml;
  component.prepForXml = function prepare(this: Preparable, xmlContext) {
    const tree = own.call(this, xmlContext);
    if (tree === undefined) return tree;
    return passes.reduce((current, pass) => pass(current, { ...context, document }), tree);
  };
}

/** Makes the document's parts go through the passes when it is packed; once per document. */
export function attachWriterPasses(document: Document): void {
  if (attached.has(document)) return;
  attached.add(document);
  hang(document.Document.View as unknown as Preparable, { part: 'body' }, document);
  for (const header of document.Headers) hang(header.View as unknown as Preparable, { part: 'header', relationshipId: header.View.ReferenceId }, document);
  for (const footer of document.Footers) hang(footer.View as unknown as Preparable, { part: 'footer', relationshipId: footer.View.ReferenceId }, document);
  hang(document.FootNotes.View as unknown as Preparable, { part: 'footnotes' }, document);
  hang(document.Endnotes.View as unknown as Preparable, { part: 'endnotes' }, document);
  hang(document.Styles as unknown as Preparable, { part: 'styles' }, document);
  hang(document.Numbering as unknown as Preparable, { part: 'numbering' }, document);
  hang(document.Settings as unknown as Preparable, { part: 'settings' }, document);
}

/* ---------- Reading and rebuilding trees ---------- */

export const elementName = (node: IXmlableObject): string => Object.keys(node).find((key) => key !== '_attr') ?? '';

/** The children of an element as a list (an attribute-only or empty element gives its one or no child). */
export function elementChildren(node: IXmlableObject): IXmlableObject[] {
  const value = node[elementName(node)];
  if (Array.isArray(value)) return value;
  if (value && typeof value === 'object' && '_attr' in value) return [value];
  return [];
}

export const element = (name: string, children: IXmlableObject[]): IXmlableObject => ({ [name]: children.length > 0 ? children : {} });

/**
 * The tree in which every element for which `change` answers is replaced by its answer. Only the
 * elements above a change are copied; the rest stay the same objects, so what other passes hold
 * by identity (a registered table of contents) is still found.
 */
export function mapElements(node: IXmlableObject, change: (node: IXmlableObject) => IXmlableObject | undefined): IXmlableObject {
  const changed = change(node);
  if (changed) return changed;
  const name = elementName(node);
  const value = node[name];
  if (!Array.isArray(value)) return node;
  const children = value.map((child) => (child && typeof child === 'object' && !('_attr' in child) ? mapElements(child, change) : child));
  return children.some((child, i) => child !== value[i]) ? { [name]: children } : node;
}

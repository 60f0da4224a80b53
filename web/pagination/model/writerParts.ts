// The parts record of the DOCX writer's own document, read while it is being packed: the body
// tree it has just built and the other parts serialised from its document object, turned into the
// element tree a package is parsed into, so that one reader serves both. The conversion follows
// what the library's XML writer makes of a tree, so both forms give the same elements.
import type { Document, IContext, IXmlableObject } from 'docx';
import type { WriterNode, XmlElement, XmlNode } from '../xmlTree';
import type { EmbeddedFont, PartsRecord } from './parts';
import { pictureSize, type PictureSize } from './pictures';

const ATTRIBUTES = '_attr';
const CDATA = '_cdata';

type Placeholders = (text: string) => string;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

/**
 * One element of the writer's tree. As the library's XML writer does, a text child takes the place
 * of whatever child came just before it, and attribute records anywhere in the list are merged.
 * The children are gathered in place: the body of a long thesis has hundreds of thousands of elements.
 */
function elementOf(name: string, value: unknown, placeholders: Placeholders): XmlElement {
  const element: XmlElement = { type: 'element', name };
  let attributes: Record<string, string> | undefined;
  const addAttributes = (record: unknown) => {
    if (!isRecord(record)) return;
    for (const [key, given] of Object.entries(record)) (attributes ??= {})[key] = placeholders(String(given));
  };
  const elements: XmlNode[] = [];
  if (isRecord(value)) {
    addAttributes(value[ATTRIBUTES]);
    if (typeof value[CDATA] === 'string' && value[CDATA]) elements.push({ type: 'cdata', cdata: value[CDATA] as string });
    if (Array.isArray(value)) {
      // Whether the last place is empty: a list opens with one, and an empty text leaves one.
      let emptyLast = true;
      for (const child of value as unknown[]) {
        if (isRecord(child)) {
          const childName = Object.keys(child)[0];
          if (childName === ATTRIBUTES) addAttributes(child[ATTRIBUTES]);
          else if (childName !== undefined) {
            elements.push(elementOf(childName, child[childName], placeholders));
            emptyLast = false;
          }
        } else {
          if (!emptyLast) elements.pop();
          const text = child === undefined || child === null ? '' : String(child);
          if (text) elements.push({ type: 'text', text: placeholders(text) });
          emptyLast = !text;
        }
      }
    }
  } else if (value !== undefined && value !== null && String(value) !== '') {
    elements.push({ type: 'text', text: placeholders(String(value)) });
  }
  if (attributes) element.attributes = attributes;
  if (elements.length) element.elements = elements;
  return element;
}

/** A tree of the writer (an element or a part's root) as a parsed element. */
export function writerElement(node: WriterNode | IXmlableObject, placeholders: Placeholders = (text) => text): XmlElement {
  if (!isRecord(node)) throw new Error('The writer gave a part that is not an element');
  const name = Object.keys(node)[0];
  return elementOf(name, node[name], placeholders);
}

interface Preparable {
  prepForXml(context: IContext): IXmlableObject | undefined;
}

// The serialisations made here must leave the document as the packer will find it. They add no
// relationships (the packer makes those on its own serialisation of each part), and since the
// numbering adds its definitions to its own content each time it is serialised, a part is
// serialised through a stand-in holding a copy of that content (the writer's passes hang on a
// part unbound, so they run on the stand-in's serialisation as well).
const relationshipsLeftAlone = { addRelationship() {}, createRelationship() {}, RelationshipCount: 0 };

function standIn(part: unknown): Preparable {
  const own = part as Preparable & { root?: unknown };
  if (!Array.isArray(own.root)) return own;
  return Object.create(own, { root: { value: [...own.root], writable: true } }) as Preparable;
}

/** One part of the writer's document as the library's element tree, as the packer will serialise it. */
export function serialiseWriterPart(file: Document, part: unknown): IXmlableObject | undefined {
  const context = { file, stack: [], viewWrapper: { View: part, Relationships: relationshipsLeftAlone } } as unknown as IContext;
  return standIn(part).prepForXml(context);
}

const PLACEHOLDER = /\{([^{}]+)\}/g;

/** What the packer's replacements and relationships look for in a part, gathered in one walk. */
interface PartScan {
  /** the names in braces in the part's texts and attribute values, in document order */
  braced: string[];
  /** the links that take a relationship of their own: those whose attributes name one */
  externalLinks: number;
}

const isExternalLink = (name: string, value: unknown) =>
  name === 'w:hyperlink' && Array.isArray(value) && isRecord(value[0]) && Object.keys(value[0])[0] === ATTRIBUTES
  && isRecord(value[0][ATTRIBUTES]) && 'r:id' in value[0][ATTRIBUTES];

/**
 * Walks a part's tree instead of writing it out as text: for a long thesis that text runs to tens
 * of megabytes, held beside the tree while the page estimate starts.
 */
function scanPart(tree: unknown): PartScan {
  const scan: PartScan = { braced: [], externalLinks: 0 };
  const visit = (value: unknown) => {
    if (typeof value === 'string') {
      if (value.includes('{')) for (const [, inner] of value.matchAll(PLACEHOLDER)) scan.braced.push(inner);
    } else if (Array.isArray(value)) {
      for (const item of value) visit(item);
    } else if (isRecord(value)) {
      for (const [key, item] of Object.entries(value)) {
        if (isExternalLink(key, item)) scan.externalLinks++;
        visit(item);
      }
    }
  };
  visit(tree);
  return scan;
}

/** The braced list references ("{reference-instance}") of a scanned part. */
function listReferences(scan: PartScan): [string, string][] {
  const found: [string, string][] = [];
  for (const inner of scan.braced) {
    const at = inner.lastIndexOf('-');
    if (at > 0) found.push([inner.slice(0, at), inner.slice(at + 1)]);
  }
  return found;
}

/**
 * What the packer puts in place of a part's braced names: each list reference becomes the id of
 * its concrete numbering, each picture's file name the number of the relationship the packer gives
 * it (from `firstPicture` on, in the order the document's pictures were added); without a number
 * a picture keeps its name, and so does anything else in braces.
 */
function placeholdersOf(file: Document, scan: PartScan, firstPicture: number | undefined): { placeholders: Placeholders; pictures: Map<string, PictureSize> } {
  const ids = new Map(file.Numbering.ConcreteNumbering.map((n) => [`${n.reference}-${n.instance}`, String(n.numId)]));
  const pictures = new Map<string, PictureSize>();
  const braced = new Set(scan.braced);
  file.Media.Array.filter((media) => braced.has(media.fileName)).forEach((media, i) => {
    const id = firstPicture === undefined ? `{${media.fileName}}` : String(firstPicture + i);
    if (firstPicture !== undefined) ids.set(media.fileName, id);
    const data = 'data' in media ? (media.data as unknown) : undefined;
    const size = data instanceof Uint8Array ? pictureSize(data) : undefined;
    if (size) pictures.set(`rId${id}`, size);
  });
  const placeholders: Placeholders = (text) => (text.includes('{') ? text.replace(PLACEHOLDER, (whole, inner: string) => ids.get(inner) ?? whole) : text);
  return { placeholders, pictures };
}

function embeddedFonts(file: Document): EmbeddedFont[] {
  return file.FontTable.fontOptionsWithKey.map((font) => ({ name: font.name, bold: false, italic: false, data: new Uint8Array(font.data) }));
}

/**
 * The parts record of the writer's document from the body tree its serialisation has just built
 * (the `w:body` element, or the whole `w:document`). Headers and footers are keyed "rId" + their
 * reference id, which is how the sections name them.
 */
export function partsFromWriter(body: WriterNode, file: Document): PartsRecord {
  const styles = serialiseWriterPart(file, file.Styles);
  for (const [reference, instance] of listReferences(scanPart(styles))) file.Numbering.createConcreteNumberingInstance(reference, instance as unknown as number);
  const pictures = new Map<XmlElement, Map<string, PictureSize>>();
  /** A story's root element; `firstPicture` is where the packer numbers the story's pictures from. */
  const read = (tree: WriterNode | IXmlableObject | undefined, firstPicture?: number, scan = scanPart(tree)) => {
    if (tree === undefined) return undefined;
    const { placeholders, pictures: sizes } = placeholdersOf(file, scan, firstPicture);
    const root = writerElement(tree, placeholders);
    pictures.set(root, sizes);
    return root;
  };
  // Serialising the body adds one relationship to the document's per external link.
  const bodyScan = scanPart(body);
  const root = read(body, file.Document.Relationships.RelationshipCount - bodyScan.externalLinks + 1, bodyScan)!;
  const bodyElement = root.name === 'w:body' ? root : root.elements?.find((child): child is XmlElement => child.type === 'element' && child.name === 'w:body');
  if (!bodyElement) throw new Error('The writer gave a document without a body');
  pictures.set(bodyElement, pictures.get(root)!);
  const record: PartsRecord = {
    body: bodyElement,
    styles: read(styles),
    theme: read(serialiseWriterPart(file, file.Theme)),
    numbering: read(serialiseWriterPart(file, file.Numbering)),
    settings: read(serialiseWriterPart(file, file.Settings)),
    headers: new Map(),
    footers: new Map(),
    footnotes: read(serialiseWriterPart(file, file.FootNotes.View), file.FootNotes.Relationships.RelationshipCount + 1),
    endnotes: read(serialiseWriterPart(file, file.Endnotes.View)),
    fonts: embeddedFonts(file),
    dataStores: new Map(),
    pictures,
    importedDocuments: new Map(),
  };
  const heads: [readonly { View: unknown }[], Map<string, XmlElement>][] = [[file.Headers, record.headers], [file.Footers, record.footers]];
  for (const [wrappers, map] of heads) {
    for (const wrapper of wrappers) {
      const part = read(serialiseWriterPart(file, wrapper.View), 0);
      if (part) map.set(`rId${(wrapper.View as { ReferenceId: number }).ReferenceId}`, part);
    }
  }
  return record;
}

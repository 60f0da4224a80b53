// Opens a WordprocessingML package: every XML part parsed into the element tree, every other
// part kept as bytes. Bad packages are errors that say what is wrong with them.
import JSZip from 'jszip';
import { xml2js } from 'xml-js';
import type { XmlElement } from '../xmlTree';

export interface PackageRecord {
  parts: Map<string, XmlElement>;
  binaryParts: Map<string, Uint8Array>;
  /** the package records of embedded Word documents, by part path */
  importedDocuments: Map<string, PackageRecord>;
}

const isXmlPart = (path: string) => /\.(xml|rels)$/i.test(path);

/** The root element of an XML part; an error naming the part when it is not well-formed. */
export function parseXmlPart(text: string, path: string): XmlElement {
  let document: { elements?: XmlElement[] };
  try {
    // Spaces between elements are kept: a text of one preserved blank is such a space to the parser.
    document = xml2js(text, { compact: false, captureSpacesBetweenElements: true }) as { elements?: XmlElement[] };
  } catch (error) {
    throw new Error(`The part ${path} isn't well-formed XML: ${(error as Error).message.split('\n')[0]}`);
  }
  const root = document.elements?.find((node) => node.type === 'element');
  if (!root) throw new Error(`The part ${path} has no root element`);
  return root;
}

export async function openPackage(bytes: Uint8Array): Promise<PackageRecord> {
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(bytes);
  } catch {
    throw new Error("The file isn't a Word document: it isn't a ZIP package");
  }
  const record: PackageRecord = { parts: new Map(), binaryParts: new Map(), importedDocuments: new Map() };
  for (const entry of Object.values(zip.files)) {
    if (entry.dir) continue;
    if (isXmlPart(entry.name)) record.parts.set(entry.name, parseXmlPart(await entry.async('string'), entry.name));
    else record.binaryParts.set(entry.name, await entry.async('uint8array'));
  }
  for (const [path, bytes] of record.binaryParts) {
    if (!/\.do[ct][xm]$/i.test(path)) continue;
    // An embedded document that cannot be opened stays a plain binary part.
    const embedded = await openPackage(bytes).catch(() => undefined);
    if (embedded) record.importedDocuments.set(path, embedded);
  }
  return record;
}

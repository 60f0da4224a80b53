// The parts a document's layout is read from. A package gives them through its relationships;
// the writer's in-memory document gives the same record from its own serialised parts.
import { attributeOf, childNamed, childrenNamed, contentOf, type XmlElement } from '../xmlTree';
import { deobfuscateFont } from './embeddedFonts';
import type { PackageRecord } from './package';
import { pictureSize, type PictureSize } from './pictures';

export interface EmbeddedFont {
  name: string;
  bold: boolean;
  italic: boolean;
  data: Uint8Array;
}

export interface ImportedDocument {
  contentType: string;
  /** the embedded document's own package, when it is a Word document that could be read */
  document?: PackageRecord;
}

export interface PartsRecord {
  /** the `w:body` element */
  body: XmlElement;
  styles?: XmlElement;
  theme?: XmlElement;
  numbering?: XmlElement;
  settings?: XmlElement;
  webSettings?: XmlElement;
  /** header and footer parts by the relationship id the sections name them with */
  headers: Map<string, XmlElement>;
  footers: Map<string, XmlElement>;
  footnotes?: XmlElement;
  endnotes?: XmlElement;
  fonts: EmbeddedFont[];
  /** custom XML and document properties by store id */
  dataStores: Map<string, XmlElement>;
  /** per story's root (the body, a header's or footer's root, a notes part), its pictures' pixel sizes by relationship id */
  pictures: Map<XmlElement, Map<string, PictureSize>>;
  /** alternative-format chunks by relationship id */
  importedDocuments: Map<string, ImportedDocument>;
}

const CORE_PROPERTIES_STORE = '{6C3C8BC8-F283-45AE-878A-BAB7291924A1}';
const EXTENDED_PROPERTIES_STORE = '{6668398D-A668-4E3E-A5EB-62B293D839F1}';

interface Relationship {
  id: string;
  kind: string;
  /** the target's part path, or undefined for an external target or one that climbs out of the package */
  path: string | undefined;
  target: string;
}

/** A target resolved against the folder of its source part; a climb above the root gives undefined. */
export function resolveTarget(sourcePath: string, target: string): string | undefined {
  const segments = target.startsWith('/') ? [] : sourcePath.split('/').slice(0, -1);
  for (const segment of target.replace(/^\//, '').split('/')) {
    if (segment === '..') {
      if (!segments.length) return undefined;
      segments.pop();
    } else if (segment !== '.' && segment !== '') segments.push(segment);
  }
  return segments.join('/');
}

function safeDecode(target: string): string {
  try {
    return decodeURI(target);
  } catch {
    return target;
  }
}

function relationshipsOf(pkg: PackageRecord, sourcePath: string): Relationship[] {
  const folder = sourcePath.split('/').slice(0, -1).join('/');
  const name = sourcePath.split('/').pop();
  const rels = pkg.parts.get(`${folder ? `${folder}/` : ''}_rels/${name}.rels`);
  return contentOf(rels).map((rel) => {
    const type = attributeOf(rel, 'Type') ?? '';
    const external = attributeOf(rel, 'TargetMode') === 'External';
    const target = attributeOf(rel, 'Target') ?? '';
    return {
      target,
      id: attributeOf(rel, 'Id') ?? '',
      kind: type.slice(type.lastIndexOf('/') + 1),
      path: external ? undefined : resolveTarget(sourcePath, safeDecode(target)),
    };
  });
}

function contentTypes(pkg: PackageRecord): (path: string) => string {
  const types = pkg.parts.get('[Content_Types].xml');
  const byPart = new Map(childrenNamed(types, 'Override').map((o) => [(attributeOf(o, 'PartName') ?? '').replace(/^\//, '').toLowerCase(), attributeOf(o, 'ContentType') ?? '']));
  const byExtension = new Map(childrenNamed(types, 'Default').map((d) => [(attributeOf(d, 'Extension') ?? '').toLowerCase(), attributeOf(d, 'ContentType') ?? '']));
  return (path) => byPart.get(path.toLowerCase()) ?? byExtension.get(path.slice(path.lastIndexOf('.') + 1).toLowerCase()) ?? '';
}

function picturesOf(pkg: PackageRecord, rels: Relationship[]): Map<string, PictureSize> {
  const sizes = new Map<string, PictureSize>();
  for (const rel of rels) {
    const data = rel.kind === 'image' && rel.path ? pkg.binaryParts.get(rel.path) : undefined;
    const size = data && pictureSize(data);
    if (size) sizes.set(rel.id, size);
  }
  return sizes;
}

const EMBEDDED_STYLES = [['w:embedRegular', false, false], ['w:embedBold', true, false], ['w:embedItalic', false, true], ['w:embedBoldItalic', true, true]] as const;

function embeddedFonts(pkg: PackageRecord, fontTable: XmlElement | undefined, rels: Relationship[]): EmbeddedFont[] {
  const fonts: EmbeddedFont[] = [];
  for (const font of childrenNamed(fontTable, 'w:font')) {
    for (const [tag, bold, italic] of EMBEDDED_STYLES) {
      const embed = childNamed(font, tag);
      const path = embed && rels.find((rel) => rel.id === attributeOf(embed, 'r:id'))?.path;
      const data = path ? pkg.binaryParts.get(path) : undefined;
      const plain = data && deobfuscateFont(data, attributeOf(embed, 'w:fontKey') ?? '');
      if (plain) fonts.push({ name: attributeOf(font, 'w:name') ?? '', bold, italic, data: plain });
    }
  }
  return fonts;
}

function dataStores(pkg: PackageRecord): Map<string, XmlElement> {
  const stores = new Map<string, XmlElement>();
  const core = pkg.parts.get('docProps/core.xml');
  const app = pkg.parts.get('docProps/app.xml');
  if (core) stores.set(CORE_PROPERTIES_STORE, core);
  if (app) stores.set(EXTENDED_PROPERTIES_STORE, app);
  for (const [path, root] of pkg.parts) {
    if (!/^customXml\/item\d*\.xml$/i.test(path)) continue;
    const props = relationshipsOf(pkg, path).find((rel) => rel.kind === 'customXmlProps');
    const id = props?.path ? attributeOf(pkg.parts.get(props.path), 'ds:itemID') : undefined;
    if (id) stores.set(id.toUpperCase(), root);
  }
  return stores;
}

/** The parts of a package, found through its relationships; optional parts that are missing stay absent. */
export function partsFromPackage(pkg: PackageRecord): PartsRecord {
  const office = relationshipsOf(pkg, '').find((rel) => rel.kind === 'officeDocument');
  const documentPath = office ? office.path : 'word/document.xml';
  const document = documentPath === undefined ? undefined : pkg.parts.get(documentPath);
  if (!document || documentPath === undefined) throw new Error(`The package has no document part (${documentPath ?? office?.target})`);
  const body = childNamed(document, 'w:body');
  if (!body) throw new Error(`The document part ${documentPath} has no body`);
  const rels = relationshipsOf(pkg, documentPath);
  const part = (kind: string) => {
    const path = rels.find((rel) => rel.kind === kind)?.path;
    return path ? pkg.parts.get(path) : undefined;
  };
  const typeOf = contentTypes(pkg);
  const record: PartsRecord = {
    body,
    styles: part('styles'),
    theme: part('theme'),
    numbering: part('numbering'),
    settings: part('settings'),
    webSettings: part('webSettings'),
    headers: new Map(),
    footers: new Map(),
    footnotes: part('footnotes'),
    endnotes: part('endnotes'),
    fonts: [],
    dataStores: dataStores(pkg),
    pictures: new Map([[body, picturesOf(pkg, rels)]]),
    importedDocuments: new Map(),
  };
  const fontTablePath = rels.find((rel) => rel.kind === 'fontTable')?.path;
  if (fontTablePath) record.fonts = embeddedFonts(pkg, pkg.parts.get(fontTablePath), relationshipsOf(pkg, fontTablePath));
  for (const rel of rels) {
    if (!rel.path) continue;
    if (rel.kind === 'header' || rel.kind === 'footer') {
      const root = pkg.parts.get(rel.path);
      if (!root) continue;
      (rel.kind === 'header' ? record.headers : record.footers).set(rel.id, root);
      record.pictures.set(root, picturesOf(pkg, relationshipsOf(pkg, rel.path)));
    } else if (rel.kind === 'aFChunk') {
      record.importedDocuments.set(rel.id, { contentType: typeOf(rel.path), document: pkg.importedDocuments.get(rel.path) });
    }
  }
  for (const notes of [record.footnotes, record.endnotes]) {
    const path = rels.find((rel) => rel.path && pkg.parts.get(rel.path) === notes)?.path;
    if (notes && path) record.pictures.set(notes, picturesOf(pkg, relationshipsOf(pkg, path)));
  }
  return record;
}

// The element tree every part of a document is read as: the form xml-js parses XML into
// (non-compact), which the writer's own serialised parts are turned into as well.

export interface XmlElement {
  type: 'element';
  name: string;
  attributes?: Record<string, string | number | undefined>;
  elements?: XmlNode[];
}

export interface XmlText {
  type: 'text' | 'cdata';
  text?: string | number | boolean;
  cdata?: string;
}

export type XmlNode = XmlElement | XmlText | { type: 'comment' | 'instruction' | 'doctype' };

/** The qualified name ("w:p") of an element; the empty text for anything else. */
export function nameOf(node: XmlNode | undefined): string {
  return node?.type === 'element' ? node.name : '';
}

/** The child elements, in order. */
export function contentOf(node: XmlNode | undefined): XmlElement[] {
  if (node?.type !== 'element' || !node.elements) return [];
  return node.elements.filter((child): child is XmlElement => child.type === 'element');
}

export function attributeOf(node: XmlNode | undefined, name: string): string | undefined {
  if (node?.type !== 'element') return undefined;
  const value = node.attributes?.[name];
  return value === undefined ? undefined : String(value);
}

/** The element's own text (its text and CDATA children), exactly as written. */
export function textOf(node: XmlNode | undefined): string {
  if (node?.type !== 'element' || !node.elements) return '';
  let text = '';
  for (const child of node.elements) {
    if (child.type === 'text') text += String(child.text ?? '');
    else if (child.type === 'cdata') text += child.cdata ?? '';
  }
  return text;
}

/** The first element of that name below the element, depth first. */
export function descendant(element: XmlElement, name: string): XmlElement | undefined {
  for (const child of contentOf(element)) {
    if (child.name === name) return child;
    const found = descendant(child, name);
    if (found) return found;
  }
  return undefined;
}

export function childNamed(node: XmlNode | undefined, name: string): XmlElement | undefined {
  return contentOf(node).find((child) => child.name === name);
}

export function childrenNamed(node: XmlNode | undefined, name: string): XmlElement[] {
  return contentOf(node).filter((child) => child.name === name);
}

/* ---------- The writer's element tree ---------- */

// Before the docx library turns a part into XML text it holds it as a tree of one-key objects:
// the key is the element's qualified name, the value its content list (an `_attr` record first,
// then the children, text children as plain strings) or a single value such as `{ _attr }`.
// The field passes read and change that tree in place through these seven operations.

export type WriterNode = string | { [key: string]: unknown };

export interface XmlAdapter<N> {
  /** The element's qualified name; undefined for text, attribute records and lists. */
  nameOf(node: N): string | undefined;
  /** The element's content list itself (changes to it change the tree), when it has one. */
  contentOf(node: N): N[] | undefined;
  attributeOf(node: N, name: string): string | undefined;
  /** The element's text children, joined. */
  textOf(node: N): string;
  /** A new `w:t` that keeps its blanks. */
  textElement(text: string): N;
  /** Takes the writer's own dirty mark off a field's begin marker once the field gets its result. */
  writeClean(begin: N, instruction: string): void;
  /** A simple field's content replaced by one run holding the text. */
  setSimpleFieldResult(field: N, text: string): void;
}

const ATTRIBUTES = '_attr';

function writerName(node: WriterNode | undefined): string | undefined {
  if (typeof node !== 'object' || node === null || Array.isArray(node)) return undefined;
  const keys = Object.keys(node);
  return keys.length === 1 && keys[0] !== ATTRIBUTES ? keys[0] : undefined;
}

const writerValue = (node: WriterNode): unknown => {
  const name = writerName(node);
  return name === undefined ? undefined : (node as Record<string, unknown>)[name];
};

const isAttributeRecord = (value: unknown): value is { _attr: Record<string, unknown> } =>
  typeof value === 'object' && value !== null && !Array.isArray(value) && ATTRIBUTES in value;

/** The first attribute record of an element, whether its value is a list or a single `{ _attr }`. */
export function writerAttributes(node: WriterNode): Record<string, unknown> | undefined {
  const value = writerValue(node);
  const record = Array.isArray(value) ? value.find(isAttributeRecord) : isAttributeRecord(value) ? value : undefined;
  return record?._attr;
}

/** The tree's operations; `writerMarked` tells which dirty marks the writer set itself. */
export function writerTreeAdapter(writerMarked: (begin: WriterNode, instruction: string) => boolean): XmlAdapter<WriterNode> {
  return {
    nameOf: writerName,
    contentOf(node) {
      const value = writerValue(node);
      return Array.isArray(value) ? (value as WriterNode[]) : undefined;
    },
    attributeOf(node, name) {
      const value = writerAttributes(node)?.[name];
      return value === undefined || value === null ? undefined : String(value);
    },
    textOf(node) {
      const value = writerValue(node);
      if (typeof value === 'string') return value;
      return Array.isArray(value) ? value.filter((child) => typeof child === 'string').join('') : '';
    },
    textElement: (text) => ({ 'w:t': [{ _attr: { 'xml:space': 'preserve' } }, text] }),
    writeClean(begin, instruction) {
      const attributes = writerAttributes(begin);
      if (attributes && 'w:dirty' in attributes && writerMarked(begin, instruction)) delete attributes['w:dirty'];
    },
    setSimpleFieldResult(field, text) {
      const name = writerName(field);
      if (name === undefined) return;
      const value = (field as Record<string, unknown>)[name];
      const attributes = Array.isArray(value) ? value.filter(isAttributeRecord) : isAttributeRecord(value) ? [value] : [];
      (field as Record<string, unknown>)[name] = [...attributes, { 'w:r': [this.textElement(text)] }];
    },
  };
}

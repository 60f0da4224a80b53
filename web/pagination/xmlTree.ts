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

export function childNamed(node: XmlNode | undefined, name: string): XmlElement | undefined {
  return contentOf(node).find((child) => child.name === name);
}

export function childrenNamed(node: XmlNode | undefined, name: string): XmlElement[] {
  return contentOf(node).filter((child) => child.name === name);
}

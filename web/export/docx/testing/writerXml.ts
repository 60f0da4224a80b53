// Small WordprocessingML fixtures as the writer's element tree, and the tree back as XML text,
// so field tests read and compare markup rather than nested objects.
import { js2xml, xml2js } from 'xml-js';
import type { WriterNode } from '../../../pagination/xmlTree';

interface Parsed {
  type: string;
  name?: string;
  attributes?: Record<string, string>;
  elements?: Parsed[];
  text?: string;
}

const NAMESPACES = 'xmlns:w="w" xmlns:r="r" xmlns:mc="mc" xmlns:wps="wps"';

function toWriter(node: Parsed): WriterNode | undefined {
  if (node.type === 'text') return String(node.text ?? '');
  if (node.type !== 'element' || !node.name) return undefined;
  const children = (node.elements ?? []).map(toWriter).filter((child): child is WriterNode => child !== undefined);
  const attributes = Object.fromEntries(Object.entries(node.attributes ?? {}).filter(([name]) => !name.startsWith('xmlns')));
  const withAttributes = Object.keys(attributes).length ? [{ _attr: attributes }, ...children] : children;
  return { [node.name]: withAttributes.length ? withAttributes : {} };
}

/** The element written as XML (namespace prefixes need no declarations), as the writer's tree. */
export function writerTree(xml: string): WriterNode {
  const document = xml2js(`<root ${NAMESPACES}>${xml}</root>`, { compact: false, captureSpacesBetweenElements: false }) as Parsed;
  const root = document.elements![0];
  return toWriter(root.elements!.find((node) => node.type === 'element')!)!;
}

function toParsed(node: WriterNode): Parsed | undefined {
  if (typeof node === 'string') return { type: 'text', text: node };
  const name = Object.keys(node).find((key) => key !== '_attr');
  if (!name) return undefined;
  const value = node[name];
  const list = Array.isArray(value) ? (value as WriterNode[]) : [value as WriterNode];
  const attributes: Record<string, string> = {};
  const elements: Parsed[] = [];
  for (const child of list) {
    if (typeof child === 'object' && child !== null && '_attr' in child) {
      for (const [key, attribute] of Object.entries(child._attr as Record<string, unknown>)) attributes[key] = String(attribute);
    } else {
      const parsed = toParsed(child);
      if (parsed) elements.push(parsed);
    }
  }
  return { type: 'element', name, attributes, elements };
}

/** The tree as XML text, attributes in the order they were written. */
export function writerXml(node: WriterNode): string {
  return js2xml({ elements: [toParsed(node)!] }, { compact: false });
}

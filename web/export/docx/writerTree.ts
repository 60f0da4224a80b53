// The field passes' hold on the writer's element tree: the one adapter, small builders for the
// elements the passes add, and the dirty marks the writer may take back.
import { writerTreeAdapter, type WriterNode } from '../../pagination/xmlTree';

// Begin markers of tables of contents the writer made dirty by its own default; every page
// reference the writer writes is dirty as well. A mark set on purpose (`beginDirty`) stays.
const defaultDirtyBegins = new WeakSet<object>();

export function markDefaultDirty(begin: WriterNode): void {
  if (typeof begin === 'object') defaultDirtyBegins.add(begin);
}

const PAGE_REFERENCE = /^\s*PAGEREF(?![\p{L}\p{N}_])/iu;

export const tree = writerTreeAdapter(
  (begin, instruction) => (typeof begin === 'object' && defaultDirtyBegins.has(begin)) || PAGE_REFERENCE.test(instruction),
);

export function element(name: string, attributes?: Record<string, string | number | boolean>, children: WriterNode[] = []): WriterNode {
  return { [name]: attributes ? [{ _attr: attributes }, ...children] : children };
}

export const childrenOf = (node: WriterNode | undefined): WriterNode[] => (node === undefined ? [] : (tree.contentOf(node) ?? []));

export const childNamed = (node: WriterNode | undefined, name: string): WriterNode | undefined =>
  childrenOf(node).find((child) => tree.nameOf(child) === name);

export const valueOf = (node: WriterNode | undefined, child: string): string | undefined => {
  const found = childNamed(node, child);
  return found === undefined ? undefined : tree.attributeOf(found, 'w:val');
};

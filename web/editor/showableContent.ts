// A stored document the schema cannot hold as it is (a newer version's node or mark, a
// damaged file), turned into one it can show with every readable text: an unknown node gives
// way to what it holds, an unknown or misplaced mark is left out, inline content among blocks
// goes into a paragraph and blocks inside a line give their inline content. Only the view
// gets this form; the stored chapter stays as it is.
import type { Node as PmNode, NodeType, Schema } from '@tiptap/pm/model';
import type { DocMark, DocNode } from '../document/project';
import { wrapInlineRuns } from '../document/normalizeProject';

function keptMarks(schema: Schema, marks: DocMark[] | undefined, parent: NodeType): DocMark[] | undefined {
  const kept = (Array.isArray(marks) ? marks : []).filter((mark) => {
    const type = schema.marks[mark?.type];
    return !!type && parent.allowsMarkType(type);
  });
  return kept.length ? kept : undefined;
}

const isInline = (schema: Schema, node: DocNode) => node.type === 'text' || !!schema.nodes[node.type]?.isInline;

/** The nodes that take the place of `node` inside a node of type `parent`. */
function mended(schema: Schema, node: DocNode, parent: NodeType): DocNode[] {
  // Inline content among blocks keeps the marks of the paragraph it is wrapped in.
  const host = parent.inlineContent ? parent : schema.nodes.paragraph;
  if (node?.type === 'text') {
    if (typeof node.text !== 'string' || node.text === '') return [];
    return [{ ...node, marks: keptMarks(schema, node.marks, host) }];
  }
  const type = schema.nodes[node?.type];
  const children = Array.isArray(node?.content) ? node.content : [];
  // An unknown node: what it holds is shown where it stood.
  if (!type || type === schema.topNodeType) return children.flatMap((child) => mended(schema, child, parent));
  const content = fitted(schema, type, children.flatMap((child) => mended(schema, child, type)));
  return [{ ...node, marks: keptMarks(schema, node.marks, type.isInline ? host : parent), content }];
}

function inlineOf(schema: Schema, node: DocNode): DocNode[] {
  return isInline(schema, node) ? [node] : (node.content ?? []).flatMap((child) => inlineOf(schema, child));
}

/** Children in the shape their parent takes: lines among blocks wrapped, blocks in a line opened. */
function fitted(schema: Schema, type: NodeType, children: DocNode[]): DocNode[] {
  if (type.isLeaf) return [];
  if (type.inlineContent) return children.flatMap((child) => inlineOf(schema, child));
  return wrapInlineRuns(children, (child) => isInline(schema, child));
}

/** Every readable line as a paragraph: the last resort when the mended form still does not fit. */
function plainText(schema: Schema, content: DocNode): PmNode {
  const lines: string[] = [];
  const walk = (node: DocNode) => {
    const children = Array.isArray(node?.content) ? node.content : [];
    const line = children.map((child) => (child?.type === 'text' && typeof child.text === 'string' ? child.text : '')).join('');
    if (line.trim()) lines.push(line);
    children.forEach(walk);
  };
  walk(content);
  const paragraph = schema.nodes.paragraph;
  const paragraphs = lines.map((text) => paragraph.create(null, schema.text(text)));
  return schema.topNodeType.create(null, paragraphs.length ? paragraphs : [paragraph.create()]);
}

function checked(schema: Schema, content: DocNode): PmNode {
  const doc = schema.nodeFromJSON(content);
  doc.check();
  return doc;
}

/** The document as the editor can show it, and whether anything had to change for that. */
export function showableContent(schema: Schema, content: DocNode): { doc: PmNode; altered: boolean } {
  try {
    return { doc: checked(schema, content), altered: false };
  } catch {
    // Mended below.
  }
  const top = schema.topNodeType;
  const children = Array.isArray(content?.content) ? content.content : [];
  const mendedDoc: DocNode = { type: top.name, content: fitted(schema, top, children.flatMap((child) => mended(schema, child, top))) };
  try {
    return { doc: checked(schema, mendedDoc), altered: true };
  } catch {
    return { doc: plainText(schema, content), altered: true };
  }
}

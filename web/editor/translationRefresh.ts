// Keeps a shown translation in step with the store without reloading it, so the cursor and the
// scroll position survive background translation.
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import type { DocNode } from '../document/project';
import { canonicalJson, stripNodeAttrs } from '../document/translations';
import { showDocument, type ShowResult } from './loadContent';

interface Group {
  src: string | null;
  nodes: DocNode[];
  /** Range in the shown document (shown groups only). */
  from: number;
  to: number;
}

/** Top-level nodes grouped by source block: a node without a source-block marker joins the last group. */
function groupNodes(nodes: { json: DocNode; size: number }[]): Group[] {
  const groups: Group[] = [];
  let pos = 0;
  for (const { json, size } of nodes) {
    const src = typeof json.attrs?.srcBlock === 'string' ? json.attrs.srcBlock : null;
    const last = groups[groups.length - 1];
    if (last && (src === null || src === last.src)) {
      last.nodes.push(json);
      last.to = pos + size;
    } else {
      groups.push({ src, nodes: [json], from: pos, to: pos + size });
    }
    pos += size;
  }
  return groups;
}

const shownGroups = (doc: PmNode) => {
  const nodes: { json: DocNode; size: number }[] = [];
  doc.forEach((node) => nodes.push({ json: node.toJSON() as DocNode, size: node.nodeSize }));
  return groupNodes(nodes);
};

const sameNodes = (a: DocNode[], b: DocNode[]) => canonicalJson(a.map((n) => stripNodeAttrs(n))) === canonicalJson(b.map((n) => stripNodeAttrs(n)));

/** Replaces the groups that differ from the store's, last to first, leaving the one being typed in alone. */
export function refreshTranslationView(editor: Editor, next: DocNode): ShowResult {
  const shown = shownGroups(editor.state.doc);
  const incoming = groupNodes((next.content ?? []).map((json) => ({ json, size: 0 })));
  const sameShape = shown.length === incoming.length && shown.every((group, i) => group.src === incoming[i].src);
  if (!sameShape) return showDocument(editor, next, true);
  const differing = shown.map((_, i) => i).filter((i) => !sameNodes(shown[i].nodes, incoming[i].nodes));
  if (differing.length === 0) return 'shown';
  const focused = editor.isFocused;
  if (!focused && differing.length > 3) return showDocument(editor, next, true);
  const cursor = editor.state.selection.from;
  const tr = editor.state.tr;
  for (const i of differing.reverse()) {
    const { from, to } = shown[i];
    if (focused && cursor >= from && cursor <= to) continue;
    let nodes: PmNode[];
    try {
      nodes = incoming[i].nodes.map((node) => editor.schema.nodeFromJSON(node));
    } catch {
      // A stored translation the schema cannot hold.
      return showDocument(editor, next, true);
    }
    tr.replaceWith(from, to, nodes);
  }
  if (tr.docChanged) editor.view.dispatch(tr.setMeta('addToHistory', false).setMeta('preventUpdate', true));
  return 'shown';
}

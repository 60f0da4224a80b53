// Hand corrections made in the editor's translation view of a chapter. A hand-corrected block
// is stored as a manual translation, which background translation never overwrites.
import type { BlockTranslation, Chapter, DocNode } from '../document/project';
import { blockHash, canonicalJson, docBlocks, stripNodeAttrs } from '../document/translations';

/** The engine label of translations written by hand. */
export const MANUAL_ENGINE = 'manuale';

const sourceBlockOf = (node: DocNode): string | null =>
  typeof node.attrs?.srcBlock === 'string' && node.attrs.srcBlock !== '' ? node.attrs.srcBlock : null;

const isEmptyParagraph = (node: DocNode) => node.type === 'paragraph' && !node.content?.length;

/** The view's nodes by source block: a node without a marker belongs to the block before it. */
function groupBySourceBlock(nodes: readonly DocNode[], firstBlockId: string | null): Map<string, DocNode[]> {
  const groups = new Map<string, DocNode[]>();
  const leading: DocNode[] = [];
  let current: string | null = null;
  for (const node of nodes) {
    current = sourceBlockOf(node) ?? current;
    if (current === null) leading.push(node);
    else groups.set(current, [...(groups.get(current) ?? []), node]);
  }
  if (leading.length > 0 && firstBlockId !== null) groups.set(firstBlockId, [...leading, ...(groups.get(firstBlockId) ?? [])]);
  return groups;
}

const comparable = (nodes: readonly DocNode[]) => canonicalJson(nodes.map((node) => stripNodeAttrs(node, true)));

/** The blocks whose shown nodes differ from what is stored for them, as manual translations by block id. */
export function collectManualEdits(editedDoc: DocNode, chapter: Chapter, lang: string, now = Date.now()): Record<string, BlockTranslation> {
  const nodes = [...(editedDoc.content ?? [])];
  while (nodes.length > 0 && isEmptyParagraph(nodes[nodes.length - 1]) && sourceBlockOf(nodes[nodes.length - 1]) === null) nodes.pop();

  const blocks = docBlocks(chapter);
  const firstId = blocks[0]?.attrs?.id;
  const groups = groupBySourceBlock(nodes, typeof firstId === 'string' && firstId !== '' ? firstId : null);
  const stored = chapter.translations?.[lang]?.blocks ?? {};
  const edits: Record<string, BlockTranslation> = {};
  for (const block of blocks) {
    const id = block.attrs?.id;
    if (typeof id !== 'string' || id === '') continue;
    const group = (groups.get(id) ?? []).map((node) => stripNodeAttrs(node));
    const translation = stored[id];
    if (comparable(group) === comparable(translation ? translation.nodes : [block])) continue;
    // An untouched empty block shown in place of its missing translation is no correction.
    if (!translation && group.length === 1 && isEmptyParagraph(group[0])) continue;
    edits[id] = { nodes: group, hash: blockHash(block), manual: true, engine: MANUAL_ENGINE, at: now };
  }
  return edits;
}

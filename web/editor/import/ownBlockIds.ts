// Imported blocks get ids of their own. Ids that came with the file (a re-imported HTML export,
// say) may repeat inside it or meet ids of the open thesis, and a block with a borrowed id would
// take over a cross-reference target before the editor ever shows its chapter.
import type { Chapter, DocNode } from '../../document/project';
import { newId } from '../../document/newProject';
import { walkNodes } from '../../document/text';
import { BLOCK_NODE_TYPES } from '../blockIds';

const BLOCK_TYPES = new Set(BLOCK_NODE_TYPES);

/**
 * Gives every block of freshly converted chapters a new id, in place, and points the file's own
 * cross-references at the new id of the block they named (its first block with that id).
 */
export function giveOwnBlockIds(chapters: Chapter[]): void {
  const renamed = new Map<string, string>();
  const blocks = (visit: (node: DocNode) => void) => {
    for (const chapter of chapters) walkNodes(chapter.content, visit);
  };
  blocks((node) => {
    if (!BLOCK_TYPES.has(node.type)) return;
    const id = newId();
    const old = node.attrs?.id;
    if (typeof old === 'string' && old && !renamed.has(old)) renamed.set(old, id);
    node.attrs = { ...node.attrs, id };
  });
  blocks((node) => {
    const target = node.attrs?.target;
    if (node.type === 'xref' && typeof target === 'string') node.attrs = { ...node.attrs, target: renamed.get(target) ?? target };
  });
}

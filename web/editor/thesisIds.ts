import type { Chapter } from '../document/project';
import { BLOCK_NODE_TYPES } from './blockIds';
import { walkNodes } from '../document/text';

const BLOCK_TYPES = new Set(BLOCK_NODE_TYPES);
// Chapter records are replaced on every change, so a record's ids never go stale.
const cache = new WeakMap<Chapter, Set<string>>();

/** The block ids used in a chapter's content. */
export function idsOfChapter(chapter: Chapter): Set<string> {
  let ids = cache.get(chapter);
  if (!ids) {
    ids = new Set();
    const found = ids;
    walkNodes(chapter.content, (node) => {
      const id = node.attrs?.id;
      if (BLOCK_TYPES.has(node.type) && typeof id === 'string' && id) found.add(id);
    });
    cache.set(chapter, ids);
  }
  return ids;
}

// Text maps of the editor's text blocks: what the proofreading and repetition passes read.
import type { Node as PmNode } from '@tiptap/pm/model';
import type { TextMap } from '../textSpan';

export function paragraphTextMap(node: PmNode, pos: number): TextMap {
  let text = '';
  const positions: (number | null)[] = [];
  node.forEach((child, offset) => {
    const at = pos + 1 + offset;
    if (child.isText) {
      const piece = child.text ?? '';
      text += piece;
      for (let i = 0; i < piece.length; i++) positions.push(at + i);
    } else {
      text += child.type.name === 'hardBreak' ? '\n' : ' ';
      positions.push(null);
    }
  });
  return { text, positions, from: pos + 1, to: pos + node.nodeSize - 1 };
}

/** The text blocks of a document in order, each with its map. */
export function documentTextMaps(doc: PmNode): TextMap[] {
  const maps: TextMap[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    maps.push(paragraphTextMap(node, pos));
    return false;
  });
  return maps;
}

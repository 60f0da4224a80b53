// What a writer sets between two inline nodes that would otherwise run together: a superscript
// comma between two note calls side by side (notes 10 and 11 must not read as 1011), and a space
// before an in-text citation that follows a word directly (a cite typed while the style was a
// note style reads "reprint(Kullback, 1959)" once the style puts citations in the text).
import type { DocNode } from '../document/project';
import type { RenderContext } from './html/types';

export type InlineGap = 'noteComma' | 'space';

const idOf = (node: DocNode) => (typeof node.attrs?.id === 'string' ? node.attrs.id : '');

/** Whether the node is output as a note call: a footnote, or a citation of a note style. */
export function isNoteCall(node: DocNode, context: RenderContext): boolean {
  return (node.type === 'footnote' || node.type === 'cite') && context.noteById.has(idOf(node));
}

const endsInWord = (node: DocNode) => node.type === 'text' && /[\p{L}\p{N}]$/u.test(node.text ?? '');

export function inlineGap(previous: DocNode, next: DocNode, context: RenderContext): InlineGap | null {
  if (isNoteCall(previous, context) && isNoteCall(next, context)) return 'noteComma';
  if (next.type === 'cite' && context.notes.inline.has(idOf(next)) && endsInWord(previous)) return 'space';
  return null;
}

/** A writer's `between`: what it writes for each gap, and `none` where there is none. */
export function betweenWith<Out>(context: RenderContext, gaps: Record<InlineGap, () => Out>, none: () => Out) {
  return (previous: DocNode, next: DocNode): Out => {
    const gap = inlineGap(previous, next, context);
    return gap ? gaps[gap]() : none();
  };
}

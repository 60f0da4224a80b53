import { mergeAttributes } from '@tiptap/core';
import type { DOMOutputSpec } from '@tiptap/pm/model';

/** What every inline chip is: one selectable unit inside a line of text. */
export const INLINE_ATOM = { group: 'inline', inline: true, atom: true, selectable: true } as const;

/**
 * The HTML rules of a chip kept in one element marked by a data attribute, read above the
 * library's own rules so that the element is never taken for plain text or a mark.
 */
export function markedElement(tag: 'span' | 'sup', marker: string) {
  return {
    parseHTML: () => [{ tag: `${tag}[${marker}]`, priority: 60 }],
    renderHTML: ({ HTMLAttributes }: { HTMLAttributes: Record<string, unknown> }): DOMOutputSpec => [
      tag,
      mergeAttributes({ [marker]: '' }, HTMLAttributes),
    ],
  };
}

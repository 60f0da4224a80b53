// What of a note's own story the layout does not reproduce: an endnote separator Word draws
// otherwise than as written, and a note ending with a table where Word takes the note text style
// for paragraphs that have another.
import type { ReasonId } from '../reasons';
import { descendant, textOf, type XmlElement } from '../xmlTree';
import type { Block } from './content';
import { chainProperties, styleChain, type StyleTable } from './styles';

const NOTE_TEXT_STYLES: Record<string, string> = { 'w:footnote': 'footnote text', 'w:endnote': 'endnote text' };

function hasText(element: XmlElement): boolean {
  if (element.name === 'w:t' && textOf(element) !== '') return true;
  return (element.elements ?? []).some((child) => child.type === 'element' && hasText(child));
}

/** An endnote separator with a table in it, or with text but no separator mark. */
export function separatorReason(tag: string, note: XmlElement): ReasonId | undefined {
  if (tag !== 'w:endnote') return undefined;
  return descendant(note, 'w:tbl') || (hasText(note) && !descendant(note, 'w:separator')) ? 'endnoteSeparatorTableText' : undefined;
}

/** A note that ends with a table, with paragraphs of another style than Normal, where Normal and the note text style differ. */
export function endingTableReason(tag: string, blocks: readonly Block[], styles: StyleTable): ReasonId | undefined {
  if (blocks[blocks.length - 1]?.kind !== 'table') return undefined;
  const normal = styles.defaultParagraphStyle;
  if (!blocks.some((block) => block.kind === 'paragraph' && block.style !== undefined && block.style !== normal)) return undefined;
  const noteStyle = [...styles.styles.values()].find((style) => style.name?.toLowerCase() === NOTE_TEXT_STYLES[tag]);
  if (!noteStyle) return undefined;
  const resolved = (id: string | undefined) => JSON.stringify(chainProperties(styleChain(styles, id)));
  return resolved(noteStyle.id) !== resolved(normal) ? 'footnoteEndnoteEndsTable' : undefined;
}

// The paragraph styles the field passes ask about: names, chains and outline levels, read from
// the styles part of the writer's tree, and which paragraphs count as headings.
import type { WriterNode } from '../../pagination/xmlTree';
import { childNamed, childrenOf, tree, valueOf } from './writerTree';

export interface ParagraphStyle {
  id: string;
  name?: string;
  basedOn?: string;
  outlineLevel?: number;
}

export interface ParagraphStyles {
  byId: ReadonlyMap<string, ParagraphStyle>;
  defaultId?: string;
}

const cache = new WeakMap<object, ParagraphStyles>();

export function readParagraphStyles(stylesPart: WriterNode | undefined): ParagraphStyles {
  if (typeof stylesPart !== 'object') return { byId: new Map() };
  const known = cache.get(stylesPart);
  if (known) return known;
  const byId = new Map<string, ParagraphStyle>();
  let defaultId: string | undefined;
  for (const node of childrenOf(stylesPart)) {
    if (tree.nameOf(node) !== 'w:style' || (tree.attributeOf(node, 'w:type') ?? 'paragraph') !== 'paragraph') continue;
    const id = tree.attributeOf(node, 'w:styleId') ?? '';
    if (byId.has(id)) continue;
    const outline = outlineLevelOf(childNamed(node, 'w:pPr'));
    byId.set(id, { id, name: valueOf(node, 'w:name'), basedOn: valueOf(node, 'w:basedOn'), outlineLevel: outline });
    if (['1', 'true', 'on'].includes(tree.attributeOf(node, 'w:default') ?? '')) defaultId ??= id;
  }
  const styles = { byId, defaultId };
  cache.set(stylesPart, styles);
  return styles;
}

/** A paragraph properties' own `w:outlineLvl`, when it is a whole number. */
export function outlineLevelOf(pPr: WriterNode | undefined): number | undefined {
  const value = valueOf(pPr, 'w:outlineLvl');
  return value !== undefined && /^\d+$/.test(value) ? Number(value) : undefined;
}

const HEADING_NAME = /^heading ?([1-9])$/i;

/** The N of a style named "heading N" (or, without a style record, of such an id). */
export function headingNumber(styles: ParagraphStyles, styleId: string | undefined): number | undefined {
  if (styleId === undefined) return undefined;
  const match = HEADING_NAME.exec(styles.byId.get(styleId)?.name ?? styleId);
  return match ? Number(match[1]) : undefined;
}

const paragraphStyleId = (styles: ParagraphStyles, pPr: WriterNode | undefined) => valueOf(pPr, 'w:pStyle') ?? styles.defaultId;

/** The outline level a paragraph takes from its style chain; a heading-named style stands for its number − 1. */
function chainOutlineLevel(styles: ParagraphStyles, styleId: string | undefined): number | undefined {
  const seen = new Set<string>();
  for (let id = styleId; id !== undefined && !seen.has(id); id = styles.byId.get(id)?.basedOn) {
    seen.add(id);
    const style = styles.byId.get(id);
    if (style?.outlineLevel !== undefined) return style.outlineLevel;
    const heading = headingNumber(styles, id);
    if (heading !== undefined) return heading - 1;
    if (!style) return undefined;
  }
  return undefined;
}

/** A heading's level 1–9; "unclear" when its style name and outline level disagree; undefined for body text. */
export function headingLevel(styles: ParagraphStyles, pPr: WriterNode | undefined): number | 'unclear' | undefined {
  const styleId = paragraphStyleId(styles, pPr);
  const own = outlineLevelOf(pPr);
  const outline = own ?? chainOutlineLevel(styles, styleId);
  const level = outline !== undefined && outline < 9 ? outline : undefined;
  const named = headingNumber(styles, styleId);
  if (named !== undefined) return level === undefined || level === named - 1 ? named : 'unclear';
  return level === undefined ? undefined : 'unclear';
}

// The styles part: each style's own properties, its chain through `w:basedOn`, and the document
// defaults and theme fonts every chain starts from.
import { attributeOf, childNamed, childrenNamed, type XmlElement } from '../xmlTree';
import {
  mergeParagraphProperties, mergeRunProperties, readParagraphProperties, readRunProperties, type ParagraphProperties,
  type RunProperties, type ThemeFonts,
} from './properties';

export type StyleType = 'paragraph' | 'character' | 'table' | 'numbering';

export interface ListReference {
  numId?: string;
  level?: number;
}

export interface Style {
  id: string;
  type: StyleType;
  name?: string;
  basedOn?: string;
  list?: ListReference;
  run: RunProperties;
  paragraph: ParagraphProperties;
  frame?: XmlElement;
  /** a table style's table, row and cell properties and conditional formats, read by the table reader */
  table?: XmlElement;
}

export interface StyleTable {
  styles: Map<string, Style>;
  runDefaults: RunProperties;
  paragraphDefaults: ParagraphProperties;
  defaultParagraphStyle?: string;
  defaultCharacterStyle?: string;
  defaultTableStyle?: string;
  theme: ThemeFonts;
}

const STYLE_TYPES = new Set<StyleType>(['paragraph', 'character', 'table', 'numbering']);

export function themeFonts(theme: XmlElement | undefined): ThemeFonts {
  const scheme = childNamed(childNamed(theme, 'a:themeElements'), 'a:fontScheme');
  const latin = (name: string) => attributeOf(childNamed(childNamed(scheme, name), 'a:latin'), 'typeface');
  return { headings: latin('a:majorFont') || 'Calibri Light', body: latin('a:minorFont') || 'Calibri' };
}

/** The list a `w:numPr` names. */
export function readListReference(numPr: XmlElement | undefined): ListReference | undefined {
  if (!numPr) return undefined;
  const numId = attributeOf(childNamed(numPr, 'w:numId'), 'w:val');
  const level = attributeOf(childNamed(numPr, 'w:ilvl'), 'w:val');
  return { ...(numId !== undefined ? { numId } : {}), ...(level !== undefined ? { level: Number(level) } : {}) };
}

function readStyle(element: XmlElement, theme: ThemeFonts): Style {
  const type = attributeOf(element, 'w:type') as StyleType;
  const pPr = childNamed(element, 'w:pPr');
  const style: Style = {
    id: attributeOf(element, 'w:styleId') ?? '',
    type: STYLE_TYPES.has(type) ? type : 'paragraph',
    run: readRunProperties(childNamed(element, 'w:rPr'), theme),
    paragraph: readParagraphProperties(pPr),
  };
  const name = attributeOf(childNamed(element, 'w:name'), 'w:val');
  const basedOn = attributeOf(childNamed(element, 'w:basedOn'), 'w:val');
  const list = readListReference(childNamed(pPr, 'w:numPr'));
  const frame = childNamed(pPr, 'w:framePr');
  if (name !== undefined) style.name = name;
  if (basedOn !== undefined) style.basedOn = basedOn;
  if (list) style.list = list;
  if (frame) style.frame = frame;
  if (style.type === 'table') style.table = element;
  return style;
}

export function readStyles(styles: XmlElement | undefined, theme: ThemeFonts): StyleTable {
  const table: StyleTable = { styles: new Map(), runDefaults: {}, paragraphDefaults: {}, theme };
  if (!styles) {
    table.styles.set('Normal', { id: 'Normal', type: 'paragraph', name: 'Normal', run: {}, paragraph: {} });
    table.defaultParagraphStyle = 'Normal';
    return table;
  }
  const defaults = childNamed(styles, 'w:docDefaults');
  table.runDefaults = readRunProperties(childNamed(childNamed(defaults, 'w:rPrDefault'), 'w:rPr'), theme);
  table.paragraphDefaults = readParagraphProperties(childNamed(childNamed(defaults, 'w:pPrDefault'), 'w:pPr'));
  for (const element of childrenNamed(styles, 'w:style')) {
    const style = readStyle(element, theme);
    if (!table.styles.has(style.id)) table.styles.set(style.id, style);
    const isDefault = attributeOf(element, 'w:default');
    if (isDefault === '1' || isDefault === 'true' || isDefault === 'on') {
      const key = ({ paragraph: 'defaultParagraphStyle', character: 'defaultCharacterStyle', table: 'defaultTableStyle' } as const)[style.type as 'paragraph'];
      if (key) table[key] ??= style.id;
    }
  }
  return table;
}

/** The chain from a style towards its root, stopping at a style already in it or of another type. */
export function styleChain(table: StyleTable, id: string | undefined): Style[] {
  const chain: Style[] = [];
  let style = id === undefined ? undefined : table.styles.get(id);
  const type = style?.type;
  while (style && style.type === type && !chain.includes(style)) {
    chain.push(style);
    style = style.basedOn === undefined ? undefined : table.styles.get(style.basedOn);
  }
  return chain;
}

/** A chain's merged properties, root first. */
export function chainProperties(chain: readonly Style[]): { run: RunProperties; paragraph: ParagraphProperties } {
  const rootFirst = [...chain].reverse();
  return {
    run: mergeRunProperties(...rootFirst.map((style) => style.run)),
    paragraph: mergeParagraphProperties(...rootFirst.map((style) => style.paragraph)),
  };
}

/** The list reference of the nearest style in the chain that names one. */
export function chainList(chain: readonly Style[]): ListReference | undefined {
  const numId = chain.find((style) => style.list?.numId !== undefined)?.list?.numId;
  const level = chain.find((style) => style.list?.level !== undefined)?.list?.level;
  if (numId === undefined && level === undefined) return undefined;
  return { ...(numId !== undefined ? { numId } : {}), ...(level !== undefined ? { level } : {}) };
}

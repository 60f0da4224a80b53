// Run and paragraph properties as the layout uses them, in points. Each property is absent unless
// the element gives it, so that layers of formatting merge by letting later values win.
import { attributeOf, childNamed, contentOf, nameOf, type XmlElement } from '../xmlTree';

export interface ThemeFonts {
  headings: string;
  body: string;
}

export interface Border {
  style: string;
  /** eighths of a point */
  size: number;
  /** points */
  space: number;
  shadow: boolean;
  frame: boolean;
  /** all its attributes, for telling borders apart */
  key: string;
}

export interface RunProperties {
  font?: string;
  highAnsiFont?: string;
  eastAsiaFont?: string;
  complexScriptFont?: string;
  fontHint?: string;
  size?: number;
  bold?: boolean;
  italic?: boolean;
  kerning?: number;
  allCaps?: boolean;
  smallCaps?: boolean;
  hidden?: boolean;
  characterSpacing?: number;
  scale?: number;
  complexScriptSize?: number;
  complexScriptBold?: boolean;
  complexScriptItalic?: boolean;
  rightToLeft?: boolean;
  complexScript?: boolean;
  language?: string;
  eastAsianLanguage?: string;
  noProof?: boolean;
  ligatures?: string;
  numberForm?: string;
  numberSpacing?: string;
  stylisticSets?: string[];
  contextualAlternates?: boolean;
  verticalAlign?: 'superscript' | 'subscript' | 'baseline';
  position?: number;
  emphasisMark?: string;
  border?: Border;
  snapToGrid?: boolean;
}

export interface LineSpacing {
  rule: 'exact' | 'atLeast' | 'multiple';
  height?: number;
  multiple?: number;
}

export interface TabStop {
  position: number;
  alignment: 'left' | 'right' | 'center' | 'decimal' | 'bar' | 'clear';
}

export type Alignment =
  | 'left' | 'center' | 'right' | 'justified' | 'distributed' | 'lowKashida' | 'mediumKashida' | 'highKashida'
  | 'thaiDistributed';

export interface ParagraphBorders {
  top?: Border;
  bottom?: Border;
  left?: Border;
  right?: Border;
  between?: Border;
  bar?: Border;
}

export interface ParagraphProperties {
  spaceBefore?: number;
  spaceAfter?: number;
  spaceBeforeLines?: number;
  spaceAfterLines?: number;
  autoSpaceBefore?: boolean;
  autoSpaceAfter?: boolean;
  lineSpacing?: LineSpacing;
  indentLeft?: number;
  indentRight?: number;
  firstLineIndent?: number;
  indentLeftChars?: number;
  indentRightChars?: number;
  firstLineChars?: number;
  borders?: ParagraphBorders;
  contextualSpacing?: boolean;
  keepNext?: boolean;
  keepLines?: boolean;
  pageBreakBefore?: boolean;
  widowControl?: boolean;
  tabs?: TabStop[];
  kinsoku?: boolean;
  autoSpaceDE?: boolean;
  autoSpaceDN?: boolean;
  rightToLeft?: boolean;
  wordWrap?: boolean;
  suppressAutoHyphens?: boolean;
  snapToGrid?: boolean;
  alignment?: Alignment;
}

const OFF = new Set(['false', '0', 'off']);

/** A toggle value: on unless false, 0 or off; undefined when not given. */
export function toggle(value: string | number | undefined): boolean | undefined {
  return value === undefined ? undefined : !OFF.has(String(value));
}

/** A toggle element: on unless its value says otherwise. */
export function isOn(element: XmlElement | undefined): boolean | undefined {
  return element ? toggle(attributeOf(element, 'w:val') ?? 'on') : undefined;
}

const numberAt = (element: XmlElement | undefined, name: string): number | undefined => {
  const value = attributeOf(element, name);
  if (value === undefined || value.trim() === '') return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
};

export const twips = (element: XmlElement | undefined, name: string) => {
  const n = numberAt(element, name);
  return n === undefined ? undefined : n / 20;
};

/** A font size in points: half-points, or a universal measure rounded to the half point. */
function fontSize(element: XmlElement | undefined): number | undefined {
  const value = attributeOf(element, 'w:val');
  if (value === undefined) return undefined;
  const measure = /^([\d.]+)(mm|cm|pt|in|pc|pi)$/.exec(value);
  if (!measure) return numberAt(element, 'w:val') === undefined ? undefined : Number(value) / 2;
  const points = Number(measure[1]) * { mm: 72 / 25.4, cm: 72 / 2.54, pt: 1, in: 72, pc: 12, pi: 12 }[measure[2] as 'mm'];
  return Math.round(points * 2) / 2;
}

export function readBorder(element: XmlElement | undefined): Border | undefined {
  if (!element) return undefined;
  const attributes = element.attributes ?? {};
  return {
    style: attributeOf(element, 'w:val') ?? 'none',
    size: numberAt(element, 'w:sz') ?? 0,
    space: numberAt(element, 'w:space') ?? 0,
    shadow: toggle(attributes['w:shadow']) ?? false,
    frame: toggle(attributes['w:frame']) ?? false,
    key: Object.keys(attributes).sort().map((name) => `${name}=${attributes[name]}`).join(' '),
  };
}

function themeFont(theme: string | undefined, fonts: ThemeFonts): string | undefined {
  if (theme?.startsWith('major')) return fonts.headings;
  if (theme?.startsWith('minor')) return fonts.body;
  return undefined;
}

const VERTICAL_ALIGN = new Set(['superscript', 'subscript', 'baseline']);

/** Reads `w:rPr`; theme font references take the theme's headings or body font. */
export function readRunProperties(rPr: XmlElement | undefined, theme: ThemeFonts): RunProperties {
  const props: RunProperties = {};
  for (const child of contentOf(rPr)) {
    const value = attributeOf(child, 'w:val');
    switch (nameOf(child)) {
      case 'w:rFonts': {
        const pick = (plain: string, themed: string) => themeFont(attributeOf(child, themed), theme) ?? attributeOf(child, plain);
        const set = <K extends keyof RunProperties>(key: K, font: RunProperties[K]) => { if (font !== undefined) props[key] = font; };
        set('font', pick('w:ascii', 'w:asciiTheme'));
        set('highAnsiFont', pick('w:hAnsi', 'w:hAnsiTheme'));
        set('eastAsiaFont', pick('w:eastAsia', 'w:eastAsiaTheme'));
        set('complexScriptFont', pick('w:cs', 'w:cstheme'));
        set('fontHint', attributeOf(child, 'w:hint'));
        break;
      }
      case 'w:sz': props.size = fontSize(child); break;
      case 'w:szCs': props.complexScriptSize = fontSize(child); break;
      case 'w:b': props.bold = isOn(child); break;
      case 'w:i': props.italic = isOn(child); break;
      case 'w:bCs': props.complexScriptBold = isOn(child); break;
      case 'w:iCs': props.complexScriptItalic = isOn(child); break;
      case 'w:caps': props.allCaps = isOn(child); break;
      case 'w:smallCaps': props.smallCaps = isOn(child); break;
      case 'w:vanish': props.hidden = isOn(child); break;
      case 'w:rtl': props.rightToLeft = isOn(child); break;
      case 'w:cs': props.complexScript = isOn(child); break;
      case 'w:noProof': props.noProof = isOn(child); break;
      case 'w:snapToGrid': props.snapToGrid = isOn(child); break;
      case 'w:kern': props.kerning = numberAt(child, 'w:val') === undefined ? undefined : Number(value) / 2; break;
      case 'w:spacing': props.characterSpacing = twips(child, 'w:val'); break;
      case 'w:w': props.scale = numberAt(child, 'w:val'); break;
      case 'w:position': props.position = numberAt(child, 'w:val') === undefined ? undefined : Number(value) / 2; break;
      case 'w:vertAlign': if (value && VERTICAL_ALIGN.has(value)) props.verticalAlign = value as RunProperties['verticalAlign']; break;
      case 'w:lang':
        if (attributeOf(child, 'w:val')) props.language = attributeOf(child, 'w:val');
        if (attributeOf(child, 'w:eastAsia')) props.eastAsianLanguage = attributeOf(child, 'w:eastAsia');
        break;
      case 'w:em': props.emphasisMark = value; break;
      case 'w:bdr': props.border = readBorder(child); break;
      case 'w14:ligatures': props.ligatures = attributeOf(child, 'w14:val'); break;
      case 'w14:numForm': props.numberForm = attributeOf(child, 'w14:val'); break;
      case 'w14:numSpacing': props.numberSpacing = attributeOf(child, 'w14:val'); break;
      case 'w14:stylisticSets':
        props.stylisticSets = contentOf(child).map((set) => attributeOf(set, 'w14:id') ?? '');
        break;
      case 'w14:cntxtAlts': props.contextualAlternates = toggle(attributeOf(child, 'w14:val') ?? 'on'); break;
    }
  }
  return dropAbsent(props);
}

function dropAbsent<T extends object>(props: T): T {
  for (const key of Object.keys(props) as (keyof T)[]) if (props[key] === undefined) delete props[key];
  return props;
}

const ALIGNMENTS: Record<string, Alignment> = {
  start: 'left', left: 'left', numTab: 'left', center: 'center', end: 'right', right: 'right', both: 'justified',
  distribute: 'distributed', lowKashida: 'lowKashida', mediumKashida: 'mediumKashida', highKashida: 'highKashida',
  thaiDistribute: 'thaiDistributed',
};

const TAB_ALIGNMENTS: Record<string, TabStop['alignment']> = {
  left: 'left', start: 'left', num: 'left', right: 'right', end: 'right', center: 'center', decimal: 'decimal',
  bar: 'bar', clear: 'clear',
};

const hundredths = (element: XmlElement | undefined, name: string) => numberAt(element, name);

function readIndents(ind: XmlElement, props: ParagraphProperties) {
  props.indentLeft = twips(ind, 'w:start') ?? twips(ind, 'w:left');
  props.indentRight = twips(ind, 'w:end') ?? twips(ind, 'w:right');
  const hanging = twips(ind, 'w:hanging');
  props.firstLineIndent = hanging !== undefined ? -hanging : twips(ind, 'w:firstLine');
  props.indentLeftChars = hundredths(ind, 'w:startChars') ?? hundredths(ind, 'w:leftChars');
  props.indentRightChars = hundredths(ind, 'w:endChars') ?? hundredths(ind, 'w:rightChars');
  const hangingChars = hundredths(ind, 'w:hangingChars');
  props.firstLineChars = hangingChars !== undefined ? -hangingChars : hundredths(ind, 'w:firstLineChars');
}

function readSpacing(spacing: XmlElement, props: ParagraphProperties) {
  props.spaceBefore = twips(spacing, 'w:before');
  props.spaceAfter = twips(spacing, 'w:after');
  props.spaceBeforeLines = hundredths(spacing, 'w:beforeLines');
  props.spaceAfterLines = hundredths(spacing, 'w:afterLines');
  props.autoSpaceBefore = toggle(attributeOf(spacing, 'w:beforeAutospacing'));
  props.autoSpaceAfter = toggle(attributeOf(spacing, 'w:afterAutospacing'));
  const line = numberAt(spacing, 'w:line');
  if (line !== undefined) {
    const rule = attributeOf(spacing, 'w:lineRule');
    props.lineSpacing = rule === 'exact' || rule === 'atLeast' ? { rule, height: line / 20 } : { rule: 'multiple', multiple: line / 240 };
  }
}

function readParagraphBorders(pBdr: XmlElement): ParagraphBorders {
  const border = (...names: string[]) => readBorder(names.map((name) => childNamed(pBdr, name)).find(Boolean));
  return dropAbsent({
    top: border('w:top'),
    bottom: border('w:bottom'),
    left: border('w:start', 'w:left'),
    right: border('w:end', 'w:right'),
    between: border('w:between'),
    bar: border('w:bar'),
  });
}

const PARAGRAPH_TOGGLES: Record<string, keyof ParagraphProperties> = {
  'w:contextualSpacing': 'contextualSpacing', 'w:keepNext': 'keepNext', 'w:keepLines': 'keepLines',
  'w:pageBreakBefore': 'pageBreakBefore', 'w:widowControl': 'widowControl', 'w:kinsoku': 'kinsoku',
  'w:autoSpaceDE': 'autoSpaceDE', 'w:autoSpaceDN': 'autoSpaceDN', 'w:bidi': 'rightToLeft', 'w:wordWrap': 'wordWrap',
  'w:suppressAutoHyphens': 'suppressAutoHyphens', 'w:snapToGrid': 'snapToGrid',
};

/** Reads the layout properties of `w:pPr` (style, list, mark, frame and section are read by their owners). */
export function readParagraphProperties(pPr: XmlElement | undefined): ParagraphProperties {
  const props: ParagraphProperties = {};
  for (const child of contentOf(pPr)) {
    const name = nameOf(child);
    const toggle = PARAGRAPH_TOGGLES[name];
    if (toggle) (props as Record<string, unknown>)[toggle] = isOn(child);
    else if (name === 'w:spacing') readSpacing(child, props);
    else if (name === 'w:ind') readIndents(child, props);
    else if (name === 'w:pBdr') props.borders = readParagraphBorders(child);
    else if (name === 'w:jc') props.alignment = ALIGNMENTS[attributeOf(child, 'w:val') ?? ''];
    else if (name === 'w:tabs') {
      props.tabs = contentOf(child).flatMap((tab) => {
        const position = twips(tab, 'w:pos');
        const alignment = TAB_ALIGNMENTS[attributeOf(tab, 'w:val') ?? ''];
        return position === undefined || !alignment ? [] : [{ position, alignment }];
      });
    }
  }
  return dropAbsent(props);
}

/** Later layers win; a layer's absent properties leave the earlier ones. Tab stops add up, a clear removes one. */
export function mergeParagraphProperties(...layers: (ParagraphProperties | undefined)[]): ParagraphProperties {
  const merged: ParagraphProperties = {};
  for (const layer of layers) {
    if (!layer) continue;
    const { tabs, borders, ...rest } = layer;
    Object.assign(merged, rest);
    if (borders) merged.borders = { ...merged.borders, ...borders };
    if (tabs) {
      const kept = (merged.tabs ?? []).filter((stop) => !tabs.some((t) => Math.abs(t.position - stop.position) < 0.01));
      merged.tabs = [...kept, ...tabs.filter((t) => t.alignment !== 'clear')].sort((a, b) => a.position - b.position);
    }
  }
  return merged;
}

export function mergeRunProperties(...layers: (RunProperties | undefined)[]): RunProperties {
  return Object.assign({}, ...layers.filter(Boolean));
}

// Section properties: page geometry, columns, page numbering and which headers and footers apply.
import { reason, type Reason } from '../reasons';
import { attributeOf, childNamed, childrenNamed, type XmlElement } from '../xmlTree';
import { isOn, toggle, twips } from './properties';

export type SectionStart = 'nextPage' | 'continuous' | 'evenPage' | 'oddPage' | 'nextColumn';
export type HeaderKind = 'default' | 'first' | 'even';

export interface Section {
  pageWidth: number;
  pageHeight: number;
  marginTop: number;
  marginBottom: number;
  marginLeft: number;
  marginRight: number;
  header: number;
  footer: number;
  gutter: number;
  topGutter: boolean;
  start: SectionStart;
  titlePage: boolean;
  /** column widths, points */
  columns: number[];
  /** space after each column but the last */
  columnSpaces: number[];
  noteColumns?: number[];
  numberFormat: string;
  firstNumber?: number;
  chapters?: { level: number; separator: string };
  headers: Partial<Record<HeaderKind, string>>;
  footers: Partial<Record<HeaderKind, string>>;
  textRunsDown?: 'fromLeft' | 'fromRight';
  /** the document grid's line pitch, points */
  linePitch?: number;
  /** a grid of characters: the space it adds to every character, and whether characters snap to its cells */
  characterGrid?: { space: number; snapsToCharacters: boolean };
  footnotesBeneathText?: boolean;
  /** the section's endnotes wait for the next section that prints them */
  noEndnote?: boolean;
  /** the section's own footnote and endnote properties */
  footnotePr?: XmlElement;
  endnotePr?: XmlElement;
  unsupported?: Reason;
}

const STARTS = new Set<SectionStart>(['nextPage', 'continuous', 'evenPage', 'oddPage', 'nextColumn']);
const SEPARATORS: Record<string, string> = { hyphen: '-', period: '.', colon: ':', emDash: '—', enDash: '–' };
const VERTICAL = new Set(['tbRl', 'btLr', 'rl', 'lr', 'tbRlV', 'tbLrV', 'rlV', 'lrV']);
const DEFAULT_COLUMN_SPACE = 36;

function columnsOf(cols: XmlElement | undefined, textWidth: number): { columns: number[]; columnSpaces: number[] } {
  const given = childrenNamed(cols, 'w:col');
  if (toggle(attributeOf(cols, 'w:equalWidth')) === false && given.length) {
    return {
      columns: given.map((col) => twips(col, 'w:w') ?? 0),
      columnSpaces: given.slice(0, -1).map((col) => twips(col, 'w:space') ?? 0),
    };
  }
  const count = Math.max(1, Number(attributeOf(cols, 'w:num') ?? 1) || 1);
  const space = twips(cols, 'w:space') ?? DEFAULT_COLUMN_SPACE;
  const width = (textWidth - space * (count - 1)) / count;
  return { columns: Array(count).fill(width), columnSpaces: Array(count - 1).fill(space) };
}

/** Reads a `w:sectPr`; headers and footers not named are inherited from the section before. */
export function readSection(sectPr: XmlElement | undefined, previous: Section | undefined, gutterAtTop = false): Section {
  const size = childNamed(sectPr, 'w:pgSz');
  const margins = childNamed(sectPr, 'w:pgMar');
  const start = attributeOf(childNamed(sectPr, 'w:type'), 'w:val') as SectionStart;
  const numbers = childNamed(sectPr, 'w:pgNumType');
  const section: Section = {
    pageWidth: twips(size, 'w:w') ?? 612,
    pageHeight: twips(size, 'w:h') ?? 792,
    marginTop: twips(margins, 'w:top') ?? 72,
    marginBottom: twips(margins, 'w:bottom') ?? 72,
    marginLeft: twips(margins, 'w:left') ?? twips(margins, 'w:start') ?? 72,
    marginRight: twips(margins, 'w:right') ?? twips(margins, 'w:end') ?? 72,
    header: twips(margins, 'w:header') ?? 36,
    footer: twips(margins, 'w:footer') ?? 36,
    gutter: gutterAtTop ? 0 : (twips(margins, 'w:gutter') ?? 0),
    topGutter: gutterAtTop,
    start: STARTS.has(start) ? start : 'nextPage',
    titlePage: isOn(childNamed(sectPr, 'w:titlePg')) ?? false,
    columns: [],
    columnSpaces: [],
    numberFormat: attributeOf(numbers, 'w:fmt') ?? 'decimal',
    headers: { ...previous?.headers },
    footers: { ...previous?.footers },
  };
  const first = attributeOf(numbers, 'w:start');
  if (first !== undefined) section.firstNumber = Number(first);
  const chapterLevel = attributeOf(numbers, 'w:chapStyle');
  if (chapterLevel !== undefined) {
    const separator = SEPARATORS[attributeOf(numbers, 'w:chapSep') ?? 'hyphen'] ?? '-';
    section.chapters = { level: Number(chapterLevel), separator };
  }
  for (const [tag, target] of [['w:headerReference', section.headers], ['w:footerReference', section.footers]] as const) {
    for (const ref of childrenNamed(sectPr, tag)) {
      const kind = (attributeOf(ref, 'w:type') ?? 'default') as HeaderKind;
      const id = attributeOf(ref, 'r:id');
      if (id !== undefined && (kind === 'default' || kind === 'first' || kind === 'even')) target[kind] = id;
    }
  }
  const direction = attributeOf(childNamed(sectPr, 'w:textDirection'), 'w:val');
  if (direction && VERTICAL.has(direction)) turnPage(section, direction);
  const textWidth = section.pageWidth - section.marginLeft - section.marginRight - section.gutter;
  if (!section.textRunsDown) Object.assign(section, columnsOf(childNamed(sectPr, 'w:cols'), textWidth));
  if (!(section.columns[0] > 0) || section.columns.some((width) => !(width > 0))) {
    section.unsupported = reason('columnsLeaveNoRoom');
    section.columns = section.columns.map((width) => Math.max(width, 0));
  }
  const noteColumns = Number(attributeOf(childNamed(sectPr, 'w15:footnoteColumns'), 'w:val') ?? 0);
  if (noteColumns >= 2 && noteColumns <= 4 && section.columns.length === 1) {
    section.noteColumns = Array(noteColumns).fill((section.columns[0] - 36 * (noteColumns - 1)) / noteColumns);
  }
  const footnotePr = childNamed(sectPr, 'w:footnotePr');
  const endnotePr = childNamed(sectPr, 'w:endnotePr');
  if (footnotePr) {
    section.footnotePr = footnotePr;
    if (attributeOf(childNamed(footnotePr, 'w:pos'), 'w:val') === 'beneathText') section.footnotesBeneathText = true;
  }
  if (endnotePr) section.endnotePr = endnotePr;
  if (isOn(childNamed(sectPr, 'w:noEndnote'))) section.noEndnote = true;
  const grid = childNamed(sectPr, 'w:docGrid');
  const pitch = twips(grid, 'w:linePitch');
  const gridType = attributeOf(grid, 'w:type') ?? '';
  if (['lines', 'linesAndChars', 'snapToChars'].includes(gridType) && pitch && pitch > 0) section.linePitch = pitch;
  if (gridType === 'linesAndChars' || gridType === 'snapToChars') {
    // The character space is given in 4096ths of a point.
    const space = Number(attributeOf(grid, 'w:charSpace') ?? 0) / 4096;
    section.characterGrid = { space: Number.isFinite(space) ? space : 0, snapsToCharacters: gridType === 'snapToChars' };
  }
  return section;
}

// Text running down the page turns it: width and height swap, margins rotate, one column.
function turnPage(section: Section, direction: string) {
  const fromLeft = direction === 'btLr' || direction === 'lr' || direction === 'tbLrV' || direction === 'lrV';
  section.textRunsDown = fromLeft ? 'fromLeft' : 'fromRight';
  const { pageWidth, pageHeight, marginTop, marginRight, marginBottom, marginLeft } = section;
  Object.assign(section, {
    pageWidth: pageHeight, pageHeight: pageWidth,
    marginTop: marginLeft, marginRight: marginTop, marginBottom: marginRight, marginLeft: marginBottom,
  });
  section.columns = [pageWidth - Math.abs(marginTop) - Math.abs(marginBottom)];
  section.columnSpaces = [];
}

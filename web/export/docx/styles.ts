// The styles and list definitions of the Word document, from the thesis's font, size, line
// height, paper and writing direction.
import {
  AlignmentType, LevelFormat, type ILevelsOptions, type INumberingOptions, type IStylesOptions,
} from 'docx';

export const STYLE = {
  caption: 'Caption',
  quote: 'Quote',
  listContinue: 'ListContinue',
  headerFooter: 'HeaderFooter',
  chapterKicker: 'ChapterKicker',
  tocHeading: 'TocHeading',
} as const;

export const BULLETS = 'scriptor-bullets';
export const NUMBERS = 'scriptor-numbers';

/** The list definition an ordered list starting at `start` is numbered with. */
export const numbersReference = (start: number): string => (start === 1 ? NUMBERS : `${NUMBERS}-${start}`);

export interface StyleInput {
  /** DOCX font name */
  font: string;
  /** points */
  fontSize: number;
  lineHeight: number;
  /** six hex digits of the light text colour on dark paper, else undefined */
  textColor?: string;
  rtl: boolean;
}

export function documentStyles({ font, fontSize, lineHeight, textColor, rtl }: StyleInput): IStylesOptions {
  const s = Math.round(fontSize * 2);
  const size = (factor: number) => Math.round(s * factor);
  const headingColor = textColor ?? '000000';
  const heading = (factor: number, before: number, after: number, outlineLevel: number, italics = false) => ({
    run: { font, size: size(factor), bold: true, italics, color: headingColor },
    paragraph: { spacing: { before, after, line: 300 }, keepNext: true, outlineLevel },
  });
  return {
    default: {
      document: {
        run: { font, size: s, ...(textColor ? { color: textColor } : {}), ...(rtl ? { rightToLeft: true } : {}) },
        paragraph: { spacing: { line: Math.round(240 * lineHeight), lineRule: 'auto', after: 120 }, ...(rtl ? { bidirectional: true } : {}) },
      },
      heading1: heading(1.75, 0, 480, 0),
      heading2: heading(1.25, 360, 160, 1),
      heading3: heading(1.08, 280, 120, 2, true),
      hyperlink: { run: { color: '1F4E79', underline: { type: 'single' } } },
      footnoteText: {
        run: { font, size: size(0.8) },
        paragraph: { spacing: { after: 40, line: 240 }, alignment: AlignmentType.JUSTIFIED },
      },
    },
    paragraphStyles: [
      { id: STYLE.caption, name: 'Caption', basedOn: 'Normal', run: { size: size(0.85) }, paragraph: { alignment: AlignmentType.CENTER, spacing: { after: 280, line: 260 } } },
      { id: STYLE.quote, name: 'Quote', basedOn: 'Normal', run: { size: size(0.92) }, paragraph: { indent: { left: 567, right: 567 }, spacing: { line: 276 } } },
      { id: STYLE.listContinue, name: 'List Continue', basedOn: 'Normal', paragraph: { indent: { left: 720 } } },
      { id: STYLE.headerFooter, name: 'Header Footer', basedOn: 'Normal', run: { size: 18 }, paragraph: { spacing: { after: 0, line: 240 } } },
      { id: STYLE.chapterKicker, name: 'Chapter Kicker', basedOn: 'Normal', run: { size: size(0.9), allCaps: true }, paragraph: { spacing: { after: 160 } } },
      { id: STYLE.tocHeading, name: 'TOC Heading', basedOn: 'Normal', run: { size: size(1.5), bold: true }, paragraph: { spacing: { after: 360 } } },
    ],
  };
}

/**
 * The font of the signs several thesis fonts lack (Georgia and most web fonts), where each reader
 * would draw them in a fallback face of its own choosing: Word carries it, and LibreOffice draws it
 * in a face of the same widths.
 */
export const SIGN_FONT = 'Times New Roman';

const LEVELS = 9;
const BULLET_GLYPHS: readonly { text: string; font?: string }[] = [{ text: '•' }, { text: '–' }, { text: '◦', font: SIGN_FONT }];
const NUMBER_FORMATS = [LevelFormat.DECIMAL, LevelFormat.LOWER_LETTER, LevelFormat.LOWER_ROMAN];

const levelIndent = (level: number) => ({ paragraph: { indent: { left: 720 + 360 * level, hanging: 360 } } });

function bulletLevels(): ILevelsOptions[] {
  return Array.from({ length: LEVELS }, (_, level) => {
    const { text, font } = BULLET_GLYPHS[level % 3];
    const style = font ? { ...levelIndent(level), run: { font } } : levelIndent(level);
    return { level, format: LevelFormat.BULLET, text, alignment: AlignmentType.LEFT, style };
  });
}

// Each ordered list is an instance of its own at one level, so every level starts where the list does.
function numberLevels(start: number): ILevelsOptions[] {
  return Array.from({ length: LEVELS }, (_, level) => ({
    level, format: NUMBER_FORMATS[level % 3], text: `%${level + 1}.`, alignment: AlignmentType.LEFT,
    start, style: levelIndent(level),
  }));
}

/** Bullets, numbers from 1, and one numbers definition for each other start an ordered list has. */
export function documentNumbering(starts: Iterable<number>): INumberingOptions {
  const others = [...new Set(starts)].filter((start) => start !== 1).sort((a, b) => a - b);
  return {
    config: [
      { reference: BULLETS, levels: bulletLevels() },
      { reference: NUMBERS, levels: numberLevels(1) },
      ...others.map((start) => ({ reference: numbersReference(start), levels: numberLevels(start) })),
    ],
  };
}

// The shape of the measurer's font tables. All widths and metrics are thousandths of an em; the
// strings are in the compact text encoding that `encoding.ts` reads.

export type FontStyle = 'regular' | 'bold' | 'italic' | 'boldItalic';

/** One font of the width tables: its line metrics and a width string per style present. */
export interface WidthRecord extends Partial<Record<FontStyle, string>> {
  name: string;
  lineHeight: number;
  descent: number;
}

/** Widths and drawing faces of the second ranges (Hebrew, Arabic digits, Devanagari, Thai, symbols). */
export interface SecondRangeStrings {
  widths: string;
  fonts: string;
}

/** A ligature: the characters it replaces, the glyphs it draws and a character that must follow. */
export type LigatureEntry = [sequence: string, glyphs: number[], following?: string];

/** A ligature glyph: its text, advance, and its kerning classes on the left and the right side. */
export type LigatureGlyph = [text: string, advance: number, left: number, right: number];

export interface KerningStrings {
  first: string;
  second: string;
  pairs: string;
  glyphs: LigatureGlyph[];
  ligatures: Record<string, LigatureEntry[]>;
  /** The characters the classes are listed for; the printable characters of code page 1252 when absent. */
  characters?: string;
  notKernedWithLigatures?: boolean;
}

export interface EastAsianRecord {
  name: string;
  localNames: string[];
  lineHeight: number;
  descent: number;
  monospaced: boolean;
  /** The font whose widths Word takes for this font's Latin text. */
  latin: string;
  /** False when the line metrics are the family's, not the font's own. */
  metricsKnown?: boolean;
}

export interface FontTables {
  widths: WidthRecord[];
  /** Faces a width string may send single characters to, by index. */
  fallbackFaces: { font: string; style: FontStyle }[];
  secondRanges: Record<string, Partial<Record<FontStyle, SecondRangeStrings>>>;
  /** Faces the second ranges are drawn in, with their ascent and descent. */
  drawingFaces: { font: string; ascent: number; descent: number }[];
  kerning: Record<string, Partial<Record<FontStyle, KerningStrings>>>;
  /** Joined Arabic letter widths, regular and bold. */
  arabic: Record<string, Partial<Record<'regular' | 'bold', string>>>;
  eastAsian: EastAsianRecord[];
  /** Average character widths for regular, bold, italic and bold italic. */
  averageWidths: Record<string, number[]>;
  /** Families Office downloads by itself. */
  cloudFonts: string[];
}

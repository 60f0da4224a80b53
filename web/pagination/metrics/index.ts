// The measurer the page estimate uses, built from its options. The width tables are a chunk of
// their own, loaded and decoded only when a measurement first needs them.
import { createFaceMeasurer, readFontFaces } from './fontFace';
import type { Measurer } from './measurer';
import type { FontTables } from './tables';
import { createTableMeasurer } from './tableMeasurer';
import { createWidthFunctionMeasurer, type MeasureWidth } from './widthFunctionMeasurer';

export type { FontRequest, Measurer, TextHeight } from './measurer';
export type { MeasureWidth } from './widthFunctionMeasurer';

export interface MeasurerOptions {
  measureWidth?: MeasureWidth;
  /** Font files whose faces measure their families in front of the tables. */
  fonts?: { data: Uint8Array; name?: string }[];
}

let tablesLoading: Promise<FontTables> | undefined;

export function loadFontTables(): Promise<FontTables> {
  tablesLoading ??= import('./fontTables').then((m) => m.FONT_TABLES);
  return tablesLoading;
}

/** Builds the measurer; font files that cannot be read throw their error here. */
export function createMeasurer(tables: FontTables, options: MeasurerOptions = {}): Measurer {
  const faces = (options.fonts ?? []).flatMap((font) => readFontFaces(font.data, font.name));
  const tableMeasurer = createTableMeasurer(tables);
  const base = options.measureWidth ? createWidthFunctionMeasurer(options.measureWidth, tableMeasurer) : tableMeasurer;
  return faces.length ? createFaceMeasurer(faces, base, tables.cloudFonts) : base;
}

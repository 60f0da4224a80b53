// The OpenType MATH data of a maths face, read on the font parser: constants, glyph boxes,
// italic corrections, accent attachments, size variants and assemblies, and script-style forms.
import { readFace, type FontFace } from '../metrics/fontFace';
import { readFontFile, type FontData, type SfntFont } from '../metrics/fontFile';
import { readCoverage, type Coverage } from '../metrics/layoutTables';

/** The MathConstants this layout uses, in font units (percentages as given). */
export interface MathConstants {
  scriptPercentScaleDown: number;
  scriptScriptPercentScaleDown: number;
  delimitedSubFormulaMinHeight: number;
  displayOperatorMinHeight: number;
  mathLeading: number;
  axisHeight: number;
  accentBaseHeight: number;
  subscriptShiftDown: number;
  subscriptTopMax: number;
  subscriptBaselineDropMin: number;
  superscriptShiftUp: number;
  superscriptShiftUpCramped: number;
  superscriptBottomMin: number;
  superscriptBaselineDropMax: number;
  subSuperscriptGapMin: number;
  superscriptBottomMaxWithSubscript: number;
  spaceAfterScript: number;
  upperLimitGapMin: number;
  upperLimitBaselineRiseMin: number;
  lowerLimitGapMin: number;
  lowerLimitBaselineDropMin: number;
  stackTopShiftUp: number;
  stackTopDisplayStyleShiftUp: number;
  stackBottomShiftDown: number;
  stackBottomDisplayStyleShiftDown: number;
  stackGapMin: number;
  stackDisplayStyleGapMin: number;
  stretchStackTopShiftUp: number;
  stretchStackBottomShiftDown: number;
  stretchStackGapAboveMin: number;
  stretchStackGapBelowMin: number;
  fractionNumeratorShiftUp: number;
  fractionNumeratorDisplayStyleShiftUp: number;
  fractionDenominatorShiftDown: number;
  fractionDenominatorDisplayStyleShiftDown: number;
  fractionNumeratorGapMin: number;
  fractionNumDisplayStyleGapMin: number;
  fractionRuleThickness: number;
  fractionDenominatorGapMin: number;
  fractionDenomDisplayStyleGapMin: number;
  overbarVerticalGap: number;
  overbarRuleThickness: number;
  overbarExtraAscender: number;
  underbarVerticalGap: number;
  underbarRuleThickness: number;
  underbarExtraDescender: number;
  radicalVerticalGap: number;
  radicalDisplayStyleVerticalGap: number;
  radicalRuleThickness: number;
  radicalExtraAscender: number;
  radicalKernBeforeDegree: number;
  radicalKernAfterDegree: number;
  radicalDegreeBottomRaisePercent: number;
}

// The value records in the order the table stores them, after the four leading 16-bit fields.
const VALUE_RECORDS: (keyof MathConstants | undefined)[] = [
  'mathLeading', 'axisHeight', 'accentBaseHeight', undefined, 'subscriptShiftDown', 'subscriptTopMax',
  'subscriptBaselineDropMin', 'superscriptShiftUp', 'superscriptShiftUpCramped', 'superscriptBottomMin',
  'superscriptBaselineDropMax', 'subSuperscriptGapMin', 'superscriptBottomMaxWithSubscript', 'spaceAfterScript',
  'upperLimitGapMin', 'upperLimitBaselineRiseMin', 'lowerLimitGapMin', 'lowerLimitBaselineDropMin', 'stackTopShiftUp',
  'stackTopDisplayStyleShiftUp', 'stackBottomShiftDown', 'stackBottomDisplayStyleShiftDown', 'stackGapMin',
  'stackDisplayStyleGapMin', 'stretchStackTopShiftUp', 'stretchStackBottomShiftDown', 'stretchStackGapAboveMin',
  'stretchStackGapBelowMin', 'fractionNumeratorShiftUp', 'fractionNumeratorDisplayStyleShiftUp',
  'fractionDenominatorShiftDown', 'fractionDenominatorDisplayStyleShiftDown', 'fractionNumeratorGapMin',
  'fractionNumDisplayStyleGapMin', 'fractionRuleThickness', 'fractionDenominatorGapMin',
  'fractionDenomDisplayStyleGapMin', undefined, undefined, 'overbarVerticalGap', 'overbarRuleThickness',
  'overbarExtraAscender', 'underbarVerticalGap', 'underbarRuleThickness', 'underbarExtraDescender', 'radicalVerticalGap',
  'radicalDisplayStyleVerticalGap', 'radicalRuleThickness', 'radicalExtraAscender', 'radicalKernBeforeDegree',
  'radicalKernAfterDegree',
];

export interface GlyphVariant {
  glyph: number;
  /** advance along the direction of growth, font units */
  advance: number;
}

export interface AssemblyPart {
  glyph: number;
  startConnector: number;
  endConnector: number;
  fullAdvance: number;
  extender: boolean;
}

export type KernCorner = 'topRight' | 'topLeft' | 'bottomRight' | 'bottomLeft';
const CORNERS: KernCorner[] = ['topRight', 'topLeft', 'bottomRight', 'bottomLeft'];

export interface MathFont {
  family: string;
  unitsPerEm: number;
  constants: MathConstants;
  /** the glyph of a code point; 0 when the face has none */
  glyphOf(codePoint: number): number;
  advance(glyph: number): number;
  /** extent above and below the baseline, font units */
  height(glyph: number): number;
  depth(glyph: number): number;
  italic(glyph: number): number;
  /** the top accent attachment; undefined when the font gives none */
  topAccent(glyph: number): number | undefined;
  extended(glyph: number): boolean;
  variants(glyph: number, vertical: boolean): GlyphVariant[];
  assembly(glyph: number, vertical: boolean): AssemblyPart[] | undefined;
  minConnectorOverlap: number;
  /** the script-style form at level 2 or 3 */
  scriptForm(glyph: number, level: 2 | 3): number;
  /** the math kern at a corner of a glyph at a height (font units); 0 where the font gives none */
  kern(glyph: number, corner: KernCorner, height: number): number;
}

const valueAt = (data: FontData, at: number) => data.i16(at);

function readConstants(data: FontData): MathConstants {
  const constants = {
    scriptPercentScaleDown: data.i16(0),
    scriptScriptPercentScaleDown: data.i16(2),
    delimitedSubFormulaMinHeight: data.u16(4),
    displayOperatorMinHeight: data.u16(6),
  } as MathConstants;
  VALUE_RECORDS.forEach((name, i) => {
    if (name) constants[name] = valueAt(data, 8 + i * 4);
  });
  constants.radicalDegreeBottomRaisePercent = data.i16(8 + VALUE_RECORDS.length * 4);
  return constants;
}

/** A coverage-indexed list of value records, as a lookup from glyph. */
function coveredValues(data: FontData | undefined): (glyph: number) => number | undefined {
  if (!data) return () => undefined;
  const coverage = readCoverage(data.view(data.u16(0)));
  return (glyph) => {
    const index = coverage(glyph);
    return index < 0 || index >= data.u16(2) ? undefined : data.i16(4 + index * 4);
  };
}

/**
 * Math kerning: per covered glyph and corner, correction heights and the kern values between and
 * beyond them; a height takes the value of the band it falls in.
 */
function readKerns(data: FontData | undefined): (glyph: number, corner: KernCorner, height: number) => number {
  if (!data) return () => 0;
  const coverage = readCoverage(data.view(data.u16(0)));
  const count = data.u16(2);
  return (glyph, corner, height) => {
    const index = coverage(glyph);
    if (index < 0 || index >= count) return 0;
    const offset = data.u16(4 + index * 8 + CORNERS.indexOf(corner) * 2);
    if (!offset) return 0;
    const kern = data.view(offset);
    const heights = kern.u16(0);
    let band = 0;
    while (band < heights && height >= kern.i16(2 + band * 4)) band++;
    return kern.i16(2 + heights * 4 + band * 4);
  };
}

const optionalView = (data: FontData, offsetAt: number) => {
  const offset = data.u16(offsetAt);
  return offset ? data.view(offset) : undefined;
};

interface Constructions {
  coverage: Coverage;
  offsets: number[];
}

function readVariants(data: FontData | undefined) {
  if (!data) return { minConnectorOverlap: 0, variants: () => [], assembly: () => undefined };
  const vertCount = data.u16(6);
  const horizCount = data.u16(8);
  const constructions = (coverageAt: number, first: number, count: number): Constructions => {
    const view = optionalView(data, coverageAt);
    return {
      coverage: view ? readCoverage(view) : () => -1,
      offsets: Array.from({ length: count }, (_, i) => data.u16(10 + (first + i) * 2)),
    };
  };
  const vertical = constructions(2, 0, vertCount);
  const horizontal = constructions(4, vertCount, horizCount);
  const construction = (glyph: number, isVertical: boolean) => {
    const { coverage, offsets } = isVertical ? vertical : horizontal;
    const index = coverage(glyph);
    return index < 0 || index >= offsets.length ? undefined : data.view(offsets[index]);
  };
  return {
    minConnectorOverlap: data.u16(0),
    variants(glyph: number, isVertical: boolean): GlyphVariant[] {
      const table = construction(glyph, isVertical);
      if (!table) return [];
      return Array.from({ length: table.u16(2) }, (_, i) => ({ glyph: table.u16(4 + i * 4), advance: table.u16(6 + i * 4) }));
    },
    assembly(glyph: number, isVertical: boolean): AssemblyPart[] | undefined {
      const table = construction(glyph, isVertical);
      const offset = table?.u16(0);
      if (!table || !offset) return undefined;
      const assembly = table.view(offset);
      return Array.from({ length: assembly.u16(4) }, (_, i) => {
        const at = 6 + i * 10;
        return {
          glyph: assembly.u16(at), startConnector: assembly.u16(at + 2), endConnector: assembly.u16(at + 4),
          fullAdvance: assembly.u16(at + 6), extender: (assembly.u16(at + 8) & 1) !== 0,
        };
      });
    },
  };
}

/** Glyph boxes from the TrueType outlines; a font without them gives its line extents. */
function glyphBoxes(font: SfntFont, face: FontFace): { height(glyph: number): number; depth(glyph: number): number } {
  const glyf = font.table('glyf');
  const loca = font.table('loca');
  const head = font.requireTable('head');
  if (!glyf || !loca) {
    const ascent = face.lineHeight - face.descent;
    return { height: () => ascent, depth: () => face.descent };
  }
  const long = head.i16(50) === 1;
  const offset = (glyph: number) => (long ? loca.u32(glyph * 4) : loca.u16(glyph * 2) * 2);
  const box = (glyph: number) => {
    const start = offset(glyph);
    if (offset(glyph + 1) <= start) return undefined;
    return { yMin: glyf.i16(start + 4), yMax: glyf.i16(start + 8) };
  };
  return {
    height: (glyph) => Math.max(0, box(glyph)?.yMax ?? 0),
    depth: (glyph) => Math.max(0, -(box(glyph)?.yMin ?? 0)),
  };
}

/** The single or alternate substitutions of the `ssty` feature, whatever script they are filed under. */
function scriptForms(font: SfntFont): (glyph: number, level: 2 | 3) => number {
  const gsub = font.table('GSUB');
  if (!gsub) return (glyph) => glyph;
  const features = gsub.view(gsub.u16(6));
  const lookups = gsub.view(gsub.u16(8));
  const indices = new Set<number>();
  for (let i = 0; i < features.u16(0); i++) {
    if (features.tag(2 + i * 6) !== 'ssty') continue;
    const record = features.view(features.u16(6 + i * 6));
    for (let l = 0; l < record.u16(2); l++) indices.add(record.u16(4 + l * 2));
  }
  const substitutions: ((glyph: number, level: 2 | 3) => number | undefined)[] = [];
  for (const index of [...indices].sort((a, b) => a - b)) {
    const lookup = lookups.view(lookups.u16(2 + index * 2));
    let type = lookup.u16(0);
    for (let s = 0; s < lookup.u16(4); s++) {
      let table = lookup.view(lookup.u16(6 + s * 2));
      if (type === 7) {
        type = table.u16(2);
        table = table.view(table.u32(4));
      }
      const subtable = table;
      const coverage = readCoverage(subtable.view(subtable.u16(2)));
      if (type === 1) {
        substitutions.push((glyph) => {
          const i = coverage(glyph);
          if (i < 0) return undefined;
          return subtable.u16(0) === 1 ? (glyph + subtable.i16(4)) & 0xffff : subtable.u16(6 + i * 2);
        });
      } else if (type === 3) {
        substitutions.push((glyph, level) => {
          const i = coverage(glyph);
          if (i < 0 || i >= subtable.u16(4)) return undefined;
          const set = subtable.view(subtable.u16(6 + i * 2));
          const count = set.u16(0);
          return count ? set.u16(2 + Math.min(level - 2, count - 1) * 2) : undefined;
        });
      }
    }
  }
  return (glyph, level) => {
    for (const substitute of substitutions) {
      const found = substitute(glyph, level);
      if (found !== undefined) return found;
    }
    return glyph;
  };
}

function readMathFace(font: SfntFont, name?: string): MathFont | undefined {
  const math = font.table('MATH');
  if (!math) return undefined;
  const face = readFace(font, name);
  const constants = readConstants(math.view(math.u16(4)));
  const glyphInfo = optionalView(math, 6);
  const italics = coveredValues(glyphInfo && optionalView(glyphInfo, 0));
  const accents = coveredValues(glyphInfo && optionalView(glyphInfo, 2));
  const extendedView = glyphInfo && optionalView(glyphInfo, 4);
  const extended = extendedView ? readCoverage(extendedView) : () => -1;
  const kerns = readKerns(glyphInfo && optionalView(glyphInfo, 6));
  const variants = readVariants(optionalView(math, 8));
  const boxes = glyphBoxes(font, face);
  return {
    family: face.family,
    unitsPerEm: face.unitsPerEm,
    constants,
    glyphOf: face.glyphOf,
    advance: face.advance,
    height: boxes.height,
    depth: boxes.depth,
    italic: (glyph) => italics(glyph) ?? 0,
    topAccent: accents,
    extended: (glyph) => extended(glyph) >= 0,
    variants: variants.variants,
    assembly: variants.assembly,
    minConnectorOverlap: variants.minConnectorOverlap,
    scriptForm: scriptForms(font),
    kern: kerns,
  };
}

/** The maths faces of a font file (those with a MATH table), `name` in place of their family. */
export function readMathFonts(bytes: Uint8Array, name?: string): MathFont[] {
  return readFontFile(bytes).flatMap((font) => readMathFace(font, name) ?? []);
}

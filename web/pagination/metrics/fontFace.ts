// Faces read from font files, and the measurer that draws their text in front of another one.
import { isEastAsianText } from './characterIndex';
import { FontFileError, readFontFile, type FontData, type SfntFont } from './fontFile';
import { gposKerning, kernTableKerning, readLigatures, type LigatureLookups } from './layoutTables';
import { measureWithTabs, requestSize, type FontRequest, type Measurer } from './measurer';

export interface FontFace {
  family: string;
  bold: boolean;
  italic: boolean;
  unitsPerEm: number;
  /** Line height and descent in font units. */
  lineHeight: number;
  descent: number;
  glyphOf(codePoint: number): number;
  advance(glyph: number): number;
  kerning?: (left: number, right: number) => number;
  kerningFromGpos: boolean;
  /** Ligature lookups per feature tag, read on first use. */
  ligatures(tag: string): LigatureLookups;
}

const SETTING_FEATURES: [string, string][] = [['standard', 'liga'], ['contextual', 'clig'], ['historical', 'hlig'], ['discretional', 'dlig']];

/** The OpenType features of a ligature setting: each named part's, all four for "all". */
export function ligatureFeatures(setting: string): string[] {
  if (setting === 'all') return SETTING_FEATURES.map(([, tag]) => tag);
  const lower = setting.toLowerCase();
  return SETTING_FEATURES.filter(([name]) => lower.includes(name)).map(([, tag]) => tag);
}

function utf16(data: FontData, at: number, length: number): string {
  return String.fromCharCode(...Array.from({ length: length >> 1 }, (_, i) => data.u16(at + i * 2)));
}

function familyName(name: FontData): string {
  const count = name.u16(2);
  const strings = name.u16(4);
  let best: { rank: number; text: string } | undefined;
  for (let i = 0; i < count; i++) {
    const at = 6 + i * 12;
    const [platform, , language, id, length, offset] = [0, 2, 4, 6, 8, 10].map((k) => name.u16(at + k));
    if (id !== 1 && id !== 16) continue;
    const unicode = platform === 0 || platform === 3;
    const text = unicode ? utf16(name, strings + offset, length)
      : String.fromCharCode(...Array.from({ length }, (_, k) => name.u8(strings + offset + k)));
    const rank = (id === 16 ? 4 : 0) + (platform === 3 ? 2 : 0) + (platform !== 3 || language === 0x409 ? 1 : 0);
    if (!best || rank > best.rank) best = { rank, text };
  }
  return best?.text ?? '';
}

/** The best Unicode subtable of the character map, as a lookup from code point to glyph. */
function characterMap(cmap: FontData): (codePoint: number) => number {
  const preference = ['3/10', '0/6', '0/4', '3/1', '0/3', '0/2', '0/1', '0/0'];
  let chosen: { rank: number; data: FontData } | undefined;
  for (let i = 0; i < cmap.u16(2); i++) {
    const rank = preference.indexOf(`${cmap.u16(4 + i * 8)}/${cmap.u16(6 + i * 8)}`);
    const data = cmap.view(cmap.u32(8 + i * 8));
    const format = data.u16(0);
    if (rank >= 0 && (format === 4 || format === 12) && (!chosen || rank < chosen.rank)) chosen = { rank, data };
  }
  if (!chosen) throw new FontFileError('The font has no Unicode character map');
  const data = chosen.data;
  const tooMany = () => new FontFileError("The font file is damaged: its character map says it has more ranges of characters than it has room for");
  if (data.u16(0) === 12) {
    const count = data.u32(12);
    if (16 + count * 12 > data.length) throw tooMany();
    const groups = Array.from({ length: count }, (_, i) => [data.u32(16 + i * 12), data.u32(20 + i * 12), data.u32(24 + i * 12)]);
    return (c) => {
      const group = findRange(groups, c);
      return group ? group[2] + c - group[0] : 0;
    };
  }
  const segments = data.u16(6) >> 1;
  if (16 + segments * 8 > data.length) throw tooMany();
  const rangeOffsets = 16 + segments * 6;
  const ranges = Array.from({ length: segments }, (_, i) => {
    const start = data.u16(16 + segments * 2 + i * 2);
    const end = data.u16(14 + i * 2);
    const rangeOffset = data.u16(rangeOffsets + i * 2);
    // The glyph array a segment points into must lie inside the table.
    if (rangeOffset && end >= start) data.u16(rangeOffsets + i * 2 + rangeOffset + (end - start) * 2);
    return [start, end, i, rangeOffset];
  });
  return (c) => {
    const range = findRange(ranges, c);
    if (!range) return 0;
    const [start, , i, rangeOffset] = range;
    const delta = data.u16(16 + segments * 4 + i * 2);
    if (!rangeOffset) return (c + delta) & 0xffff;
    const glyph = data.u16(rangeOffsets + i * 2 + rangeOffset + (c - start) * 2);
    return glyph ? (glyph + delta) & 0xffff : 0;
  };
}

function findRange(ranges: number[][], c: number): number[] | undefined {
  let low = 0;
  let high = ranges.length - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    if (c < ranges[mid][0]) high = mid - 1;
    else if (c > ranges[mid][1]) low = mid + 1;
    else return ranges[mid];
  }
  return undefined;
}

export function readFace(font: SfntFont, name?: string): FontFace {
  const head = font.requireTable('head');
  const hhea = font.requireTable('hhea');
  const hmtx = font.requireTable('hmtx');
  const glyphOf = characterMap(font.requireTable('cmap'));
  const os2 = font.table('OS/2');
  const unitsPerEm = head.u16(18) || 1000;
  const macStyle = head.u16(44);
  const metricCount = Math.max(1, hhea.u16(34));
  hmtx.u16((metricCount - 1) * 4);
  const selection = os2 && os2.length >= 78 ? os2.u16(62) : undefined;
  const typographic = selection !== undefined && (selection & 0x80) !== 0;
  const [ascender, descender, lineGap] = typographic ? [os2!.i16(68), os2!.i16(70), os2!.i16(72)] : [hhea.i16(4), hhea.i16(6), hhea.i16(8)];
  const gpos = font.table('GPOS');
  const gposKern = gpos && gposKerning(gpos);
  const kern = font.table('kern');
  const gsub = font.table('GSUB');
  const ligatureCache = new Map<string, LigatureLookups>();
  return {
    family: name ?? familyName(font.requireTable('name')),
    bold: selection !== undefined ? (selection & 0x20) !== 0 : (macStyle & 1) !== 0,
    italic: selection !== undefined ? (selection & 1) !== 0 : (macStyle & 2) !== 0,
    unitsPerEm,
    lineHeight: ascender - descender + lineGap,
    descent: -descender,
    glyphOf,
    advance: (glyph) => hmtx.u16(Math.min(glyph, metricCount - 1) * 4),
    kerning: gposKern ?? (kern && kernTableKerning(kern)),
    kerningFromGpos: !!gposKern,
    ligatures(tag) {
      let lookups = ligatureCache.get(tag);
      if (!lookups) {
        lookups = gsub ? readLigatures(gsub, [tag]) : { ligatures: new Map(), otherKinds: [] };
        ligatureCache.set(tag, lookups);
      }
      return lookups;
    },
  };
}

/** The faces of a font file or collection, with `name` in place of their family names when given. */
export function readFontFaces(bytes: Uint8Array, name?: string): FontFace[] {
  return readFontFile(bytes).map((font) => readFace(font, name));
}

/** A drawn glyph, or a character the face has no glyph for. */
type Drawn = { glyph: number; advance: number } | { missing: string };

/**
 * A measurer that measures text in the given faces where one matches the request's family and
 * boldness, and leaves everything else, and characters the face has no glyph for, to `behind`.
 */
export function createFaceMeasurer(faces: FontFace[], behind: Measurer, cloudFonts: readonly string[] = []): Measurer {
  const cloud = new Set(cloudFonts.map((f) => f.toLowerCase()));

  function faceFor(request: FontRequest): FontFace | undefined {
    const family = (request.font || 'Times New Roman').toLowerCase();
    const candidates = faces.filter((f) => f.family.toLowerCase() === family && f.bold === !!request.bold);
    return candidates.find((f) => f.italic === !!request.italic) ?? candidates[0];
  }

  const ligaturesOn = (request: FontRequest) => !!request.ligatures && request.ligatures !== 'none' && !(request.characterSpacing ?? 0);

  function shape(face: FontFace, piece: string, request: FontRequest): Drawn[] {
    const chars = [...piece];
    const glyphs = chars.map((ch) => face.glyphOf(ch.codePointAt(0)!));
    const tables = ligaturesOn(request) ? ligatureFeatures(request.ligatures!).map((tag) => face.ligatures(tag).ligatures) : [];
    const drawn: Drawn[] = [];
    for (let i = 0; i < chars.length;) {
      if (!glyphs[i]) {
        drawn.push({ missing: chars[i] });
        i++;
        continue;
      }
      const ligature = tables.flatMap((t) => t.get(glyphs[i]) ?? [])
        .sort((a, b) => b.components.length - a.components.length)
        .find((l) => l.components.every((g, k) => glyphs[i + k] === g));
      const glyph = ligature?.glyph ?? glyphs[i];
      drawn.push({ glyph, advance: face.advance(glyph) });
      i += ligature?.components.length ?? 1;
    }
    return drawn;
  }

  function measureWidth(text: string, request: FontRequest): number {
    const face = faceFor(request);
    if (!face) return behind.measureWidth(text, request);
    const perUnit = (requestSize(request) * (request.scale ?? 100)) / 100 / face.unitsPerEm;
    const spacing = request.characterSpacing ?? 0;
    const kerning = request.kerning !== undefined && requestSize(request) >= request.kerning
      && (face.kerningFromGpos || !ligaturesOn(request)) ? face.kerning : undefined;
    return measureWithTabs(text, (piece) => {
      const drawn = shape(face, piece, request);
      let total = 0;
      drawn.forEach((unit, i) => {
        if ('missing' in unit) {
          total += behind.measureWidth(unit.missing, request);
          return;
        }
        const next = drawn[i + 1];
        const kern = kerning && next && 'glyph' in next ? kerning(unit.glyph, next.glyph) : 0;
        total += (unit.advance + kern) * perUnit + spacing;
      });
      return total;
    });
  }

  const lineMetric = (request: FontRequest, units: (face: FontFace) => number, otherwise: (r: FontRequest) => number) => {
    const face = faceFor(request);
    return face ? (units(face) * (request.lineSize ?? requestSize(request))) / face.unitsPerEm : otherwise(request);
  };

  const missingOf = (face: FontFace, text: string) => [...text].filter((ch) => ch !== '\t' && !face.glyphOf(ch.codePointAt(0)!)).join('');

  return {
    measureWidth,
    measureLineHeight: (request) => lineMetric(request, (f) => f.lineHeight, behind.measureLineHeight),
    measureDescent: (request) => lineMetric(request, (f) => f.descent, behind.measureDescent),
    measureTextHeight: (text, request) => (faceFor(request) ? undefined : behind.measureTextHeight(text, request)),
    unknownCharacter(text, request) {
      const face = faceFor(request);
      if (!face) return behind.unknownCharacter(text, request);
      const missing = missingOf(face, text);
      return missing ? behind.unknownCharacter(missing, request) : undefined;
    },
    unknownFont(request, text) {
      const face = faceFor(request);
      if (!face) return behind.unknownFont(request, text);
      // Word may draw a cloud font the tables do not know in its own copy, whose metrics can differ.
      const notInTables = cloud.has(face.family.toLowerCase()) && behind.unknownFont(request, '') !== false;
      return notInTables && [...text].some((ch) => ch !== '\t' && !isEastAsianText(ch)) ? 'fontFileOfficeOffers' : false;
    },
    unknownShaping(text, request) {
      const face = faceFor(request);
      if (!face) return behind.unknownShaping(text, request);
      if (!ligaturesOn(request)) return undefined;
      const glyphs = [...text].map((ch) => face.glyphOf(ch.codePointAt(0)!)).filter(Boolean);
      const otherKinds = ligatureFeatures(request.ligatures!).flatMap((tag) => face.ligatures(tag).otherKinds);
      return otherKinds.some((coverage) => glyphs.some((g) => coverage(g) >= 0)) ? 'ligaturesFontFileKind' : undefined;
    },
  };
}

// The built-in measurer: widths, line metrics, kerning and ligatures from the font tables.
import { hasJoinedWidth, joinedWidths } from './arabicJoining';
import {
  CP1252_CHARACTERS, indexPosition, isArabic, isDevanagari, isEastAsianText, isHalfWidth, isLatin, isLetter, isMark,
  isPrivateUse, isWhiteSpace, isWide, monospacedWidth, secondPosition,
} from './characterIndex';
import { decodeClasses, decodeFaces, decodePairs, decodeTenths, decodeWidths, PAIR_NOT_KNOWN } from './encoding';
import type { ReasonId } from '../reasons';
import {
  DEFAULT_FONT, measureWithTabs, pointsPerUnit, requestFont, requestSize, type FontRequest, type Measurer, type TextHeight,
} from './measurer';
import { createFontResolver, styleChain, type ResolvedFont } from './resolveFont';
import type { FontStyle, FontTables, KerningStrings, LigatureEntry, WidthRecord } from './tables';

/** A face of the width tables, decoded. */
interface TableFace {
  widths: Float64Array;
  /** The face each position is drawn in instead, by fallback index (-1: its own). */
  fallback: Int8Array;
  second?: { widths: Float64Array; faces: Int8Array };
  averageLetter: number;
  /** Ascent and descent in thousandths of an em of texts drawn partly in other faces, null when none is. */
  drawnHeights: Map<string, { ascent: number; descent: number } | null>;
  /** Per character of the basic plane, whether its width is known: 0 not yet looked up, else KNOWN, UNKNOWN or JOINED. */
  characterStatus: Uint8Array;
}

const KNOWN = 1;
const UNKNOWN = 2;
/** a character of joined forms, known where the face has its joined-form table */
const JOINED = 3;

/** A kerning table made ready: classes by character, pairs, ligature glyphs and lists. */
interface KerningFace {
  strings: KerningStrings;
  classIndex: Map<string, number>;
  first: Uint16Array;
  second: Uint16Array;
  pairs: Map<number, number>;
  glyphWiden: number;
  byStart: Map<string, Map<string, LigatureEntry[]>>;
}

/** One thing drawn: a character or a ligature glyph, with its kerning classes. */
interface Unit {
  width: number;
  left?: number;
  right?: number;
  glyph: boolean;
}

const LIGATURE_WIDENING_FOR_BOLD = 20;
/** Texts whose drawing faces a face remembers, at most: a long thesis has fewer different words. */
const MAX_REMEMBERED_TEXTS = 50_000;
const STYLE_INDEX: Record<FontStyle, number> = { regular: 0, bold: 1, italic: 2, boldItalic: 3 };

function firstPresent<T>(chain: FontStyle[], pick: (style: FontStyle) => T | undefined): [FontStyle, T] | undefined {
  for (const style of chain) {
    const value = pick(style);
    if (value !== undefined) return [style, value];
  }
  return undefined;
}

const ligaturesOn = (request: FontRequest) =>
  !!request.ligatures && request.ligatures !== 'none' && !(request.characterSpacing ?? 0);
const kerningAsked = (request: FontRequest) => request.kerning !== undefined && requestSize(request) >= request.kerning;
const hasTwoLettersInARow = (chars: string[]) => chars.some((ch, i) => i > 0 && isLetter(ch) && isLetter(chars[i - 1]));

/** The ligature list of a setting; undefined when the font's ligatures for it are not known. */
function ligatureList(strings: KerningStrings, setting: string): LigatureEntry[] | undefined {
  return strings.ligatures[setting] ?? (strings.ligatures.all?.length === 0 ? [] : undefined);
}

/** Candidates by their first character: those needing no following character first, longer ones first. */
function indexLigatures(list: LigatureEntry[]): Map<string, LigatureEntry[]> {
  const byStart = new Map<string, LigatureEntry[]>();
  for (const entry of list) {
    const start = String.fromCodePoint(entry[0].codePointAt(0)!);
    byStart.set(start, [...(byStart.get(start) ?? []), entry]);
  }
  for (const entries of byStart.values()) {
    entries.sort((a, b) => Number(!!a[2]) - Number(!!b[2]) || [...b[0]].length - [...a[0]].length);
  }
  return byStart;
}

function matchLigature(chars: string[], at: number, candidates: LigatureEntry[] | undefined): LigatureEntry | undefined {
  return candidates?.find(([sequence, , following]) => {
    const parts = [...sequence];
    if (!parts.every((ch, i) => chars[at + i] === ch)) return false;
    return !following || chars[at + parts.length] === following;
  });
}

export function createTableMeasurer(tables: FontTables): Measurer {
  const resolve = createFontResolver(tables);
  const records = new Map(tables.widths.map((r) => [r.name.toLowerCase(), r]));
  // Faces and kerning tables by record or font name and style slot: a measurement asks for them
  // for every piece of text, so their lookups build no keys.
  const faces = new Map<WidthRecord, TableFace[]>();
  const kerningFaces = new Map<string, (KerningFace | null)[]>();
  const kerningNames = new Map(Object.keys(tables.kerning).map((name) => [name.toLowerCase(), name]));
  const styleSlot = (bold: boolean, italic: boolean) => (bold ? 1 : 0) + (italic ? 2 : 0);

  function faceOf(record: WidthRecord, bold: boolean, italic: boolean): TableFace {
    let byStyle = faces.get(record);
    if (!byStyle) faces.set(record, (byStyle = []));
    return (byStyle[styleSlot(bold, italic)] ??= decodeFace(record, bold, italic));
  }

  function decodeFace(record: WidthRecord, bold: boolean, italic: boolean): TableFace {
    const chain = styleChain(bold, italic);
    const [, text] = firstPresent(chain, (s) => record[s]) ?? firstPresent(['regular', 'bold', 'italic', 'boldItalic'], (s) => record[s])!;
    const decoded = decodeWidths(text);
    const widths = Float64Array.from(decoded.widths);
    decoded.fallback.forEach((index, position) => {
      const target = tables.fallbackFaces[index];
      const targetText = target && records.get(target.font.toLowerCase())?.[target.style];
      if (targetText) widths[position] = decodeWidths(targetText).widths[position];
    });
    const secondStrings = firstPresent(chain, (s) => tables.secondRanges[record.name]?.[s])?.[1];
    const letters = [...'abcdefghijklmnopqrstuvwxyz'].map((ch) => widths[indexPosition(ch.codePointAt(0)!)]).filter((w) => !Number.isNaN(w));
    return {
      widths,
      fallback: decoded.fallback,
      second: secondStrings && { widths: decodeTenths(secondStrings.widths), faces: decodeFaces(secondStrings.fonts) },
      averageLetter: letters.length ? letters.reduce((a, b) => a + b, 0) / letters.length : 500,
      drawnHeights: new Map(),
      characterStatus: new Uint8Array(0x10000),
    };
  }

  function kerningOf(request: FontRequest): KerningFace | undefined {
    const font = requestFont(request);
    let byStyle = kerningFaces.get(font);
    if (!byStyle) kerningFaces.set(font, (byStyle = []));
    const slot = styleSlot(!!request.bold, !!request.italic);
    return (byStyle[slot] ??= decodeKerning(kerningNames.get(font.toLowerCase()), !!request.bold, !!request.italic)) ?? undefined;
  }

  function decodeKerning(name: string | undefined, bold: boolean, italic: boolean): KerningFace | null {
    const found = name === undefined ? undefined : firstPresent(styleChain(bold, italic), (s) => tables.kerning[name][s]);
    if (!found) return null;
    const [style, strings] = found;
    const characters = [...(strings.characters ?? CP1252_CHARACTERS)];
    return {
      strings,
      classIndex: new Map(characters.map((ch, i) => [ch, i])),
      first: decodeClasses(strings.first),
      second: decodeClasses(strings.second),
      pairs: decodePairs(strings.pairs),
      glyphWiden: bold && !style.startsWith('bold') ? LIGATURE_WIDENING_FOR_BOLD : 0,
      byStart: new Map(),
    };
  }

  function candidatesOf(kerning: KerningFace, setting: string): Map<string, LigatureEntry[]> | undefined {
    let byStart = kerning.byStart.get(setting);
    if (!byStart) {
      const list = ligatureList(kerning.strings, setting);
      if (!list) return undefined;
      byStart = indexLigatures(list);
      kerning.byStart.set(setting, byStart);
    }
    return byStart;
  }

  const fontOf = (request: FontRequest): ResolvedFont => resolve(requestFont(request));
  const isMonospacedEastAsian = (font: ResolvedFont) => !!font.eastAsian?.monospaced;

  function arabicTable(font: ResolvedFont, request: FontRequest): string | undefined {
    if (request.italic || request.characterSpacing) return undefined;
    const forms = tables.arabic[font.record.name];
    return request.bold ? forms?.bold ?? forms?.regular : forms?.regular;
  }

  function characterWidth(ch: string, face: TableFace): number {
    const c = ch.codePointAt(0)!;
    const at = indexPosition(c);
    if (at >= 0 && !Number.isNaN(face.widths[at])) return face.widths[at];
    const second = secondPosition(c);
    if (second >= 0 && face.second && !Number.isNaN(face.second.widths[second])) return face.second.widths[second];
    if (isWide(c)) return 1000;
    if (isHalfWidth(c)) return 500;
    if (isMark(ch)) return 0;
    return face.averageLetter;
  }

  /** The characters of one tab-free piece as drawn units, with ligatures put in when they are on. */
  function unitsOf(chars: string[], request: FontRequest, font: ResolvedFont, kerning: KerningFace | undefined): Unit[] {
    if (isMonospacedEastAsian(font)) return chars.map((ch) => ({ width: monospacedWidth(ch), glyph: false }));
    const face = faceOf(font.record, !!request.bold, !!request.italic);
    const arabic = arabicTable(font, request);
    const joined = arabic ? joinedWidths(chars, arabic) : [];
    const candidates = kerning && ligaturesOn(request) ? candidatesOf(kerning, request.ligatures!) : undefined;
    const units: Unit[] = [];
    for (let i = 0; i < chars.length;) {
      const ligature = candidates && matchLigature(chars, i, candidates.get(chars[i]));
      if (ligature && kerning) {
        for (const index of ligature[1]) {
          const [, advance, left, right] = kerning.strings.glyphs[index];
          units.push({ width: advance + kerning.glyphWiden, left, right, glyph: true });
        }
        i += [...ligature[0]].length;
        continue;
      }
      const classAt = kerning?.classIndex.get(chars[i]);
      units.push({
        width: joined[i] ?? characterWidth(chars[i], face),
        left: classAt === undefined ? undefined : kerning!.first[classAt],
        right: classAt === undefined ? undefined : kerning!.second[classAt],
        glyph: false,
      });
      i++;
    }
    return units;
  }

  function kerningOn(request: FontRequest, kerning: KerningFace | undefined): kerning is KerningFace {
    return !!kerning && kerningAsked(request) && !(ligaturesOn(request) && kerning.strings.notKernedWithLigatures);
  }

  const pairValue = (kerning: KerningFace, left: Unit, right: Unit) =>
    left.left === undefined || right.right === undefined ? 0 : kerning.pairs.get(left.left * 4096 + right.right) ?? 0;

  function measureWidth(text: string, request: FontRequest): number {
    const font = fontOf(request);
    const kerning = isMonospacedEastAsian(font) ? undefined : kerningOf(request);
    const kern = kerningOn(request, kerning);
    const scale = pointsPerUnit(request);
    const spacing = request.characterSpacing ?? 0;
    if (!kern && !isMonospacedEastAsian(font) && !ligaturesOn(request) && !arabicTable(font, request)) {
      // Plain text: each character's own width.
      const face = faceOf(font.record, !!request.bold, !!request.italic);
      return measureWithTabs(text, (piece) => {
        let total = 0;
        for (const ch of piece) total += characterWidth(ch, face) * scale + spacing;
        return total;
      });
    }
    return measureWithTabs(text, (piece) => {
      const units = unitsOf([...piece], request, font, kerning);
      let total = 0;
      units.forEach((unit, i) => {
        const next = units[i + 1];
        const value = kern && next ? pairValue(kerning, unit, next) : 0;
        total += (unit.width + (value === PAIR_NOT_KNOWN ? 0 : value)) * scale + spacing;
      });
      return total;
    });
  }

  function lineMetric(request: FontRequest, pick: (m: { lineHeight: number; descent: number }) => number): number {
    const font = fontOf(request);
    return (pick(font.eastAsian ?? font.record) * (request.lineSize ?? requestSize(request))) / 1000;
  }

  function measureTextHeight(text: string, request: FontRequest): TextHeight | undefined {
    const font = fontOf(request);
    if (isMonospacedEastAsian(font) || request.lineSize !== undefined) return undefined;
    const face = faceOf(font.record, !!request.bold, !!request.italic);
    // Words come back line after line: the faces they are drawn in are found once per face.
    let drawn = face.drawnHeights.get(text);
    if (drawn === undefined) {
      if (face.drawnHeights.size >= MAX_REMEMBERED_TEXTS) face.drawnHeights.clear();
      face.drawnHeights.set(text, (drawn = drawnHeight(text, face)));
    }
    if (!drawn) return undefined;
    const size = requestSize(request) / 1000;
    return { lineHeight: (drawn.ascent + drawn.descent) * size, descent: drawn.descent * size };
  }

  /** The tallest ascent and descent of the other faces a text is partly drawn in; null when it is drawn in its own. */
  function drawnHeight(text: string, face: TableFace): { ascent: number; descent: number } | null {
    let ascent = -Infinity;
    let descent = -Infinity;
    for (const ch of text) {
      if (isWhiteSpace(ch) || isMark(ch)) continue;
      const c = ch.codePointAt(0)!;
      const at = indexPosition(c);
      const second = secondPosition(c);
      let drawn: { ascent: number; descent: number } | undefined;
      if (at >= 0 && face.fallback[at] >= 0) {
        const target = records.get(tables.fallbackFaces[face.fallback[at]]?.font.toLowerCase() ?? '');
        if (target) drawn = { ascent: target.lineHeight - target.descent, descent: target.descent };
      } else if (at < 0 && second >= 0 && face.second && face.second.faces[second] >= 0) {
        drawn = tables.drawingFaces[face.second.faces[second]];
      }
      if (drawn) {
        ascent = Math.max(ascent, drawn.ascent);
        descent = Math.max(descent, drawn.descent);
      }
    }
    return ascent === -Infinity ? null : { ascent, descent };
  }

  /** Whether a character that has no joined forms is missing from the face (or, without a face, from every table). */
  function missing(ch: string, c: number, face: TableFace | undefined): boolean {
    const at = indexPosition(c);
    const second = secondPosition(c);
    if (at < 0 && second < 0) return isPrivateUse(c) || (!!face && (isArabic(c) || isDevanagari(c)) && !isMark(ch));
    if (face && at >= 0 && Number.isNaN(face.widths[at])) return true;
    return !!face && second >= 0 && (!face.second || Number.isNaN(face.second.widths[second]));
  }

  function statusOf(ch: string, c: number, face: TableFace): number {
    if (hasJoinedWidth(ch)) return JOINED;
    return missing(ch, c, face) ? UNKNOWN : KNOWN;
  }

  function unknownCharacter(text: string, request: FontRequest): string | undefined {
    const font = fontOf(request);
    const monospaced = isMonospacedEastAsian(font);
    const joinedForms = !monospaced && arabicTable(font, request) !== undefined;
    const face = monospaced ? undefined : faceOf(font.record, !!request.bold, !!request.italic);
    for (const ch of text) {
      if (ch === '\t') continue;
      const c = ch.codePointAt(0)!;
      if (!face) {
        if (missing(ch, c, face)) return ch;
        continue;
      }
      // Each character of a face is looked up once: the same letters come back in every run.
      let status = c < 0x10000 ? face.characterStatus[c] : 0;
      if (!status) {
        status = statusOf(ch, c, face);
        if (c < 0x10000) face.characterStatus[c] = status;
      }
      if (status === UNKNOWN || (status === JOINED && !joinedForms)) return ch;
    }
    return undefined;
  }

  function unknownFont(request: FontRequest, text: string): boolean {
    const font = fontOf(request);
    if (!font.known) return true;
    const eastAsian = font.eastAsian;
    if (!eastAsian) return false;
    if (eastAsian.metricsKnown === false) return true;
    return !eastAsian.monospaced && [...text].some((ch) => ch !== '\t' && !isEastAsianText(ch));
  }

  function unknownShaping(text: string, request: FontRequest): ReasonId | undefined {
    const font = fontOf(request);
    const ligatures = ligaturesOn(request);
    if (isMonospacedEastAsian(font) || (!ligatures && !kerningAsked(request))) return undefined;
    const chars = [...text];
    const kerning = kerningOf(request);
    if (!kerning) {
      if (kerningAsked(request)) return 'kernedTextFontKerning';
      return hasTwoLettersInARow(chars) ? 'ligaturesFontLigaturesArent' : undefined;
    }
    const kern = kerningOn(request, kerning);
    const candidates = ligatures ? candidatesOf(kerning, request.ligatures!) : undefined;
    if (ligatures && !candidates && hasTwoLettersInARow(chars)) return 'ligaturesSettingNotYet';
    const outside = (ch: string) => ch !== '\t' && !kerning.classIndex.has(ch);
    if (kern && kerning.pairs.size && chars.some(outside)) return 'kernedTextCharacterKerning';
    if (candidates) {
      const besideUnknown = chars.some((ch, i) => candidates.has(ch)
        && chars.slice(i + 1, i + 3).some((next) => outside(next) && !isLatin(next)));
      if (besideUnknown) return 'ligaturesBesideCharacterNot';
    }
    if (!kern) return undefined;
    for (const piece of text.split('\t')) {
      const units = unitsOf([...piece], request, font, kerning);
      for (let i = 0; i + 1 < units.length; i++) {
        if (pairValue(kerning, units[i], units[i + 1]) !== PAIR_NOT_KNOWN) continue;
        return units[i].glyph || units[i + 1].glyph ? 'kerningBesideLigatureNot' : 'kerningPairCharactersNot';
      }
    }
    return undefined;
  }

  return {
    measureWidth,
    measureLineHeight: (request) => lineMetric(request, (m) => m.lineHeight),
    measureDescent: (request) => lineMetric(request, (m) => m.descent),
    measureTextHeight,
    unknownCharacter,
    unknownFont,
    unknownShaping,
  };
}

/** Average character width in thousandths of an em of a font and style, when the tables know it. */
export function averageCharacterWidth(tables: FontTables, font: string | undefined, bold: boolean, italic: boolean): number | undefined {
  const style: FontStyle = bold ? (italic ? 'boldItalic' : 'bold') : italic ? 'italic' : 'regular';
  return tables.averageWidths[font || DEFAULT_FONT]?.[STYLE_INDEX[style]];
}

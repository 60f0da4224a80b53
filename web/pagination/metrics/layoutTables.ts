// The parts of the GPOS, GSUB and kern tables the measurer follows: pair kerning and ligatures.
import type { FontData } from './fontFile';

/** A coverage table as a lookup from glyph to its coverage index, −1 when not covered. */
export type Coverage = (glyph: number) => number;

export function readCoverage(data: FontData): Coverage {
  const format = data.u16(0);
  const count = data.u16(2);
  if (format === 1) {
    const glyphs = Array.from({ length: count }, (_, i) => data.u16(4 + i * 2));
    const index = new Map(glyphs.map((g, i) => [g, i]));
    return (glyph) => index.get(glyph) ?? -1;
  }
  const ranges = Array.from({ length: count }, (_, i) => [data.u16(4 + i * 6), data.u16(6 + i * 6), data.u16(8 + i * 6)]);
  return (glyph) => {
    const range = ranges.find(([first, last]) => glyph >= first && glyph <= last);
    return range ? range[2] + glyph - range[0] : -1;
  };
}

function readClasses(data: FontData): (glyph: number) => number {
  const classes = new Map<number, number>();
  if (data.u16(0) === 1) {
    const start = data.u16(2);
    const count = data.u16(4);
    for (let i = 0; i < count; i++) classes.set(start + i, data.u16(6 + i * 2));
    return (glyph) => classes.get(glyph) ?? 0;
  }
  const ranges = Array.from({ length: data.u16(2) }, (_, i) => [data.u16(4 + i * 6), data.u16(6 + i * 6), data.u16(8 + i * 6)]);
  return (glyph) => ranges.find(([first, last]) => glyph >= first && glyph <= last)?.[2] ?? 0;
}

export interface Lookup {
  type: number;
  subtables: FontData[];
}

/** The lookups of the features with these tags, for the default language of the DFLT and latn scripts. */
export function featureLookups(table: FontData, tags: string[], extensionType: number): Lookup[] {
  const scripts = table.view(table.u16(4));
  const features = table.view(table.u16(6));
  const lookups = table.view(table.u16(8));
  const indices = new Set<number>();
  for (let i = 0; i < scripts.u16(0); i++) {
    if (!['DFLT', 'latn'].includes(scripts.tag(2 + i * 6))) continue;
    const script = scripts.view(scripts.u16(6 + i * 6));
    if (!script.u16(0)) continue;
    const language = script.view(script.u16(0));
    for (let f = 0; f < language.u16(4); f++) {
      const feature = language.u16(6 + f * 2);
      if (!tags.includes(features.tag(2 + feature * 6))) continue;
      const record = features.view(features.u16(6 + feature * 6));
      for (let l = 0; l < record.u16(2); l++) indices.add(record.u16(4 + l * 2));
    }
  }
  return [...indices].sort((a, b) => a - b).map((index) => {
    const lookup = lookups.view(lookups.u16(2 + index * 2));
    let type = lookup.u16(0);
    const subtables = Array.from({ length: lookup.u16(4) }, (_, i) => lookup.view(lookup.u16(6 + i * 2)));
    if (type !== extensionType) return { type, subtables };
    type = subtables[0]?.u16(2) ?? type;
    return { type, subtables: subtables.map((s) => s.view(s.u32(4))) };
  });
}

const valueSize = (format: number) => [...format.toString(2)].filter((b) => b === '1').length * 2;
const xAdvanceAt = (format: number) => (format & 4 ? valueSize(format & 3) : -1);

/** One pair positioning subtable: the x advance of a pair, or undefined when it does not apply. */
function pairSubtable(data: FontData): (left: number, right: number) => number | undefined {
  const coverage = readCoverage(data.view(data.u16(2)));
  const format1 = data.u16(4);
  const format2 = data.u16(6);
  const advance = xAdvanceAt(format1);
  const recordSize = valueSize(format1) + valueSize(format2);
  const read = (record: FontData, at: number) => (advance < 0 ? 0 : record.i16(at + advance));
  if (data.u16(0) === 1) {
    return (left, right) => {
      const index = coverage(left);
      if (index < 0) return undefined;
      const set = data.view(data.u16(10 + index * 2));
      for (let i = 0; i < set.u16(0); i++) {
        const at = 2 + i * (2 + recordSize);
        if (set.u16(at) === right) return read(set, at + 2);
      }
      return undefined;
    };
  }
  const first = readClasses(data.view(data.u16(8)));
  const second = readClasses(data.view(data.u16(10)));
  const class2Count = data.u16(14);
  return (left, right) => {
    if (coverage(left) < 0) return undefined;
    return read(data, 16 + (first(left) * class2Count + second(right)) * recordSize);
  };
}

/** Kerning between two glyphs in font units from GPOS pair adjustments of the kern feature. */
export function gposKerning(gpos: FontData): ((left: number, right: number) => number) | undefined {
  const lookups = featureLookups(gpos, ['kern'], 9).filter((l) => l.type === 2);
  if (!lookups.length) return undefined;
  const subtables = lookups.map((l) => l.subtables.map(pairSubtable));
  return (left, right) => {
    let total = 0;
    for (const lookup of subtables) {
      for (const subtable of lookup) {
        const value = subtable(left, right);
        if (value !== undefined) {
          total += value;
          break;
        }
      }
    }
    return total;
  };
}

/** Kerning from the horizontal format 0 subtables of the old kern table. */
export function kernTableKerning(kern: FontData): ((left: number, right: number) => number) | undefined {
  if (kern.u16(0) !== 0) return undefined;
  const pairs = new Map<number, number>();
  let at = 4;
  for (let t = 0; t < kern.u16(2); t++) {
    const length = kern.u16(at + 2);
    const coverage = kern.u16(at + 4);
    if (coverage >> 8 === 0 && coverage & 1) {
      for (let i = 0; i < kern.u16(at + 6); i++) {
        const record = at + 14 + i * 6;
        pairs.set(kern.u16(record) * 0x10000 + kern.u16(record + 2), kern.i16(record + 4));
      }
    }
    at += length;
  }
  return pairs.size ? (left, right) => pairs.get(left * 0x10000 + right) ?? 0 : undefined;
}

export interface Ligature {
  components: number[];
  glyph: number;
}

/** What a ligature feature's lookups hold: the ligatures read and the first coverage of lookups of other kinds. */
export interface LigatureLookups {
  ligatures: Map<number, Ligature[]>;
  otherKinds: Coverage[];
}

function firstCoverage(type: number, data: FontData): Coverage {
  const format = data.u16(0);
  if (format === 3 && type === 5) return readCoverage(data.view(data.u16(6)));
  if (format === 3 && type === 6) {
    const backtrack = data.u16(2);
    return readCoverage(data.view(data.u16(4 + backtrack * 2 + 2)));
  }
  return readCoverage(data.view(data.u16(2)));
}

export function readLigatures(gsub: FontData, tags: string[]): LigatureLookups {
  const ligatures = new Map<number, Ligature[]>();
  const otherKinds: Coverage[] = [];
  for (const lookup of featureLookups(gsub, tags, 7)) {
    for (const subtable of lookup.subtables) {
      if (lookup.type !== 4) {
        otherKinds.push(firstCoverage(lookup.type, subtable));
        continue;
      }
      const coverage = subtable.view(subtable.u16(2));
      const firstGlyphs = coverage.u16(0) === 1
        ? Array.from({ length: coverage.u16(2) }, (_, i) => coverage.u16(4 + i * 2))
        : Array.from({ length: coverage.u16(2) }, (_, i) => {
          const [first, last] = [coverage.u16(4 + i * 6), coverage.u16(6 + i * 6)];
          return Array.from({ length: last - first + 1 }, (_, k) => first + k);
        }).flat();
      firstGlyphs.forEach((first, index) => {
        const set = subtable.view(subtable.u16(6 + index * 2));
        for (let i = 0; i < set.u16(0); i++) {
          const entry = set.view(set.u16(2 + i * 2));
          const components = [first, ...Array.from({ length: entry.u16(2) - 1 }, (_, c) => entry.u16(4 + c * 2))];
          ligatures.set(first, [...(ligatures.get(first) ?? []), { components, glyph: entry.u16(0) }]);
        }
      });
    }
  }
  for (const list of ligatures.values()) list.sort((a, b) => b.components.length - a.components.length);
  return { ligatures, otherKinds };
}

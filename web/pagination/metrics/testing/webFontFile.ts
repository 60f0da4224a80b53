// Reads the web font files the front end carries (WOFF and WOFF2, variable or not) back into a
// plain OpenType font at a given weight, so that tests can hold the width tables against the
// faces they were made from. Only what advance widths need is rebuilt: the outlines are dropped,
// and a variable font's advances are moved to the weight by its HVAR deltas.
import { brotliDecompressSync, inflateSync } from 'node:zlib';

type Tables = Map<string, Uint8Array>;

const WOFF2_TAGS = (
  'cmap head hhea hmtx maxp name OS/2 post cvt  fpgm glyf loca prep CFF  VORG EBDT EBLC gasp hdmx kern LTSH PCLT ' +
  'VDMX vhea vmtx BASE GDEF GPOS GSUB EBSC JSTF MATH CBDT CBLC COLR CPAL SVG  sbix acnt avar bdat bloc bsln cvar ' +
  'fdsc feat fmtx fvar gvar hsty just lcar mort morx opbd prop trak Zapf Silf Glat Gloc Feat Sill'
).match(/.{4}\s?/g)!.map((t) => t.slice(0, 4));

const view = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
const tag = (bytes: Uint8Array, at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));

function readWoff(bytes: Uint8Array): Tables {
  const data = view(bytes);
  const tables: Tables = new Map();
  for (let i = 0; i < data.getUint16(12); i++) {
    const entry = 44 + i * 20;
    const [offset, compressed, length] = [data.getUint32(entry + 4), data.getUint32(entry + 8), data.getUint32(entry + 12)];
    const stored = bytes.subarray(offset, offset + compressed);
    tables.set(tag(bytes, entry), compressed < length ? new Uint8Array(inflateSync(stored)) : stored);
  }
  return tables;
}

function readWoff2(bytes: Uint8Array): Tables {
  const data = view(bytes);
  let at = 48;
  const base128 = () => {
    let value = 0;
    for (;;) {
      const byte = bytes[at++];
      value = value * 128 + (byte & 0x7f);
      if (!(byte & 0x80)) return value;
    }
  };
  const entries: { tag: string; length: number; transformed: boolean }[] = [];
  for (let i = 0; i < data.getUint16(12); i++) {
    const flags = bytes[at++];
    const name = (flags & 0x3f) === 63 ? tag(bytes, (at += 4) - 4) : WOFF2_TAGS[flags & 0x3f];
    const version = flags >> 6;
    const original = base128();
    // glyf and loca are transformed unless their version is 3, every other table when it isn't 0.
    const transformed = name === 'glyf' || name === 'loca' ? version !== 3 : version !== 0;
    entries.push({ tag: name, length: transformed ? base128() : original, transformed });
  }
  const stream = new Uint8Array(brotliDecompressSync(bytes.subarray(at, at + data.getUint32(20))));
  const tables: Tables = new Map();
  let offset = 0;
  for (const entry of entries) {
    const table = stream.subarray(offset, offset + entry.length);
    offset += entry.length;
    if (entry.tag === 'glyf' || entry.tag === 'loca') continue;
    if (entry.tag === 'hmtx' && entry.transformed) throw new Error('a transformed hmtx table is not read here');
    tables.set(entry.tag, table);
  }
  return tables;
}

// Coordinates are kept as 2.14 fixed-point numbers, as the tables store them and font tools round them.
const f2dot14 = (value: number) => Math.round(value * 16384) / 16384;

/** The location's coordinate on each axis, normalised by fvar and mapped by avar. */
function normalisedAxes(tables: Tables, location: Record<string, number>): number[] {
  const fvar = view(tables.get('fvar')!);
  const axes = Array.from({ length: fvar.getUint16(8) }, (_, i) => {
    const at = fvar.getUint16(4) + i * fvar.getUint16(10);
    const [min, def, max] = [4, 8, 12].map((o) => fvar.getInt32(at + o) / 65536);
    const value = location[tag(tables.get('fvar')!, at)] ?? def;
    return f2dot14(value < def ? (value - def) / (def - min) : value > def ? (value - def) / (max - def) : 0);
  });
  const avar = tables.get('avar');
  if (!avar) return axes;
  const data = view(avar);
  let at = 8;
  return axes.map((value) => {
    const pairs = Array.from({ length: data.getUint16(at) }, (_, i) => [data.getInt16(at + 2 + i * 4) / 16384, data.getInt16(at + 4 + i * 4) / 16384]);
    at += 2 + pairs.length * 4;
    const upper = pairs.findIndex(([from]) => from >= value);
    if (upper <= 0) return upper === 0 ? pairs[0][1] : value;
    const [[x0, y0], [x1, y1]] = [pairs[upper - 1], pairs[upper]];
    return f2dot14(y0 + ((value - x0) * (y1 - y0)) / (x1 - x0));
  });
}

/** Each glyph's advance delta at the location, from the HVAR table. */
function advanceDeltas(tables: Tables, location: Record<string, number>, glyphCount: number): number[] {
  const hvar = tables.get('HVAR')!;
  const data = view(hvar);
  const coordinates = normalisedAxes(tables, location);
  const store = data.getUint32(4);
  const regionList = store + data.getUint32(store + 2);
  const axisCount = data.getUint16(regionList);
  const scalars = Array.from({ length: data.getUint16(regionList + 2) }, (_, region) =>
    coordinates.reduce((product, value, axis) => {
      const at = regionList + 4 + (region * axisCount + axis) * 6;
      const [start, peak, end] = [0, 2, 4].map((o) => data.getInt16(at + o) / 16384);
      if (peak === 0 || start > peak || peak > end || (start < 0 && end > 0) || value === peak) return product;
      if (value <= start || value >= end) return 0;
      return product * (value < peak ? (value - start) / (peak - start) : (end - value) / (end - peak));
    }, 1),
  );
  const rows = Array.from({ length: data.getUint16(store + 6) }, (_, i) => {
    const at = store + data.getUint32(store + 8 + i * 4);
    const wordCount = data.getUint16(at + 2) & 0x7fff;
    const long = (data.getUint16(at + 2) & 0x8000) !== 0;
    const regions = Array.from({ length: data.getUint16(at + 4) }, (_, r) => data.getUint16(at + 6 + r * 2));
    const rowSize = long ? wordCount * 4 + (regions.length - wordCount) * 2 : wordCount * 2 + regions.length - wordCount;
    return (inner: number) => {
      let cell = at + 6 + regions.length * 2 + inner * rowSize;
      return regions.reduce((sum, region, r) => {
        const wide = r < wordCount;
        const delta = long ? (wide ? data.getInt32(cell) : data.getInt16(cell)) : wide ? data.getInt16(cell) : data.getInt8(cell);
        cell += (long ? 2 : 1) * (wide ? 2 : 1);
        return sum + delta * scalars[region];
      }, 0);
    };
  });
  const mapping = data.getUint32(8);
  return Array.from({ length: glyphCount }, (_, glyph) => {
    if (!mapping) return rows[0](glyph);
    const entryFormat = hvar[mapping + 1];
    const count = hvar[mapping] === 0 ? data.getUint16(mapping + 2) : data.getUint32(mapping + 2);
    const first = mapping + (hvar[mapping] === 0 ? 4 : 6);
    const size = ((entryFormat >> 4) & 3) + 1;
    const innerBits = (entryFormat & 0xf) + 1;
    let entry = 0;
    for (const byte of hvar.subarray(first + Math.min(glyph, count - 1) * size, first + Math.min(glyph, count - 1) * size + size)) entry = entry * 256 + byte;
    return rows[entry >>> innerBits](entry & ((1 << innerBits) - 1));
  });
}

/** The font's hmtx with every advance moved to the location, rounded as font tools round. */
function instancedMetrics(tables: Tables, location: Record<string, number>): Uint8Array {
  const metrics = tables.get('hmtx')!.slice();
  const count = view(tables.get('hhea')!).getUint16(34);
  const deltas = advanceDeltas(tables, location, count);
  const data = view(metrics);
  for (let glyph = 0; glyph < count; glyph++) data.setUint16(glyph * 4, Math.floor(data.getUint16(glyph * 4) + deltas[glyph] + 0.5));
  return metrics;
}

/** Sets the bold bits of OS/2 and head, which a variable font's default instance leaves clear. */
function markBold(tables: Tables): void {
  const os2 = tables.get('OS/2')!.slice();
  view(os2).setUint16(62, (view(os2).getUint16(62) | 0x20) & ~0x40);
  const head = tables.get('head')!.slice();
  view(head).setUint16(44, view(head).getUint16(44) | 1);
  tables.set('OS/2', os2);
  tables.set('head', head);
}

function buildFont(tables: Tables): Uint8Array {
  const entries = [...tables].sort(([a], [b]) => (a < b ? -1 : 1));
  const padded = (length: number) => (length + 3) & ~3;
  const size = 12 + entries.length * 16 + entries.reduce((sum, [, t]) => sum + padded(t.length), 0);
  const out = new Uint8Array(size);
  const data = view(out);
  data.setUint32(0, 0x00010000);
  data.setUint16(4, entries.length);
  let offset = 12 + entries.length * 16;
  entries.forEach(([name, table], i) => {
    const record = 12 + i * 16;
    for (let c = 0; c < 4; c++) out[record + c] = name.charCodeAt(c);
    data.setUint32(record + 8, offset);
    data.setUint32(record + 12, table.length);
    out.set(table, offset);
    offset += padded(table.length);
  });
  return out;
}

/** A web font file as an OpenType font, a variable one taken at `weight` (its default when absent). */
export function webFontAsOpenType(bytes: Uint8Array, weight?: number): Uint8Array {
  const tables = tag(bytes, 0) === 'wOF2' ? readWoff2(bytes) : readWoff(bytes);
  if (weight !== undefined && tables.has('fvar')) {
    tables.set('hmtx', instancedMetrics(tables, { wght: weight }));
    if (weight >= 700) markBold(tables);
  }
  for (const name of ['fvar', 'avar', 'HVAR', 'MVAR', 'gvar', 'STAT']) tables.delete(name);
  return buildFont(tables);
}

// Reads the table directory of TrueType and OpenType files and collections. Every read is checked
// against the end of the data, so a damaged file gives an error and never a read past its end.

export class FontFileError extends Error {}

const WEB_FONT = 'The font is a web font (WOFF), which is compressed. Give it as a TrueType or OpenType font (.ttf or .otf)';

/** A bounded view of font bytes; offsets are relative to the start of the view. */
export class FontData {
  constructor(private readonly bytes: Uint8Array, private readonly start = 0, readonly length = bytes.length - start) {}

  private check(at: number, size: number): number {
    if (at < 0 || at + size > this.length) {
      throw new FontFileError('The font file is damaged: it points past its end', {
        cause: new Error(`The font file points past its end, to ${this.start + at + size}`),
      });
    }
    return this.start + at;
  }

  u8(at: number): number {
    return this.bytes[this.check(at, 1)];
  }

  u16(at: number): number {
    const i = this.check(at, 2);
    return (this.bytes[i] << 8) | this.bytes[i + 1];
  }

  i16(at: number): number {
    const value = this.u16(at);
    return value & 0x8000 ? value - 0x10000 : value;
  }

  u32(at: number): number {
    return this.u16(at) * 0x10000 + this.u16(at + 2);
  }

  tag(at: number): string {
    return String.fromCharCode(this.u8(at), this.u8(at + 1), this.u8(at + 2), this.u8(at + 3));
  }

  /** A view of `length` bytes from `at`, checked to lie inside this one. */
  view(at: number, length = this.length - at): FontData {
    this.check(at, length);
    return new FontData(this.bytes, this.start + at, length);
  }
}

/** One font of a file: its tables by tag. */
export interface SfntFont {
  table(tag: string): FontData | undefined;
  requireTable(tag: string): FontData;
}

function readFont(data: FontData, at: number): SfntFont {
  const version = data.u32(at);
  if (version !== 0x00010000 && version !== 0x74727565 && version !== 0x4f54544f) {
    throw new FontFileError("The data isn't a TrueType or OpenType font");
  }
  const count = data.u16(at + 4);
  const tables = new Map<string, FontData>();
  for (let i = 0; i < count; i++) {
    const record = at + 12 + i * 16;
    const tag = data.tag(record);
    const offset = data.u32(record + 8);
    const length = data.u32(record + 12);
    if (offset + length > data.length) throw new FontFileError(`The font file is cut short: its ${tag} table goes past its end`);
    tables.set(tag, data.view(offset, length));
  }
  return {
    table: (tag) => tables.get(tag),
    requireTable(tag) {
      const table = tables.get(tag);
      if (!table) throw new FontFileError(`The font has no ${tag} table`);
      return table;
    },
  };
}

/** The fonts of a TrueType or OpenType file or collection; WOFF and WOFF2 are refused. */
export function readFontFile(bytes: Uint8Array): SfntFont[] {
  const data = new FontData(bytes);
  if (data.length < 4) throw new FontFileError("The data isn't a TrueType or OpenType font");
  const tag = data.tag(0);
  if (tag === 'wOFF' || tag === 'wOF2') throw new FontFileError(WEB_FONT);
  if (tag !== 'ttcf') return [readFont(data, 0)];
  const count = data.u32(8);
  if (12 + count * 4 > data.length) throw new FontFileError('The font file is damaged: it says it has more fonts than it has room for');
  return Array.from({ length: count }, (_, i) => readFont(data, data.u32(12 + i * 4)));
}

// A ZIP archive written in one pass over entries already in memory: each entry's local header
// and data in the given order, then the central directory. Deflating is the platform's own
// stream (native code, off the page's work), so the writer itself only sums and copies bytes.
// Names are UTF-8, flagged as such when they leave ASCII. No zip64: a thesis package is far
// below its limits, and one past them is refused rather than written wrong.

export interface ZipFile {
  path: string;
  data: Uint8Array;
  deflate: boolean;
}

const LOCAL_HEADER = 0x04034b50;
const DIRECTORY_ENTRY = 0x02014b50;
const END_OF_DIRECTORY = 0x06054b50;
const LOCAL_HEADER_SIZE = 30;
const DIRECTORY_ENTRY_SIZE = 46;
const END_RECORD_SIZE = 22;
const VERSION_NEEDED = 20;
// Made on Unix, as a plain file readable by all: readers then take the names as they stand
// (the UTF-8 flag honoured) and extract files with ordinary permissions.
const MADE_BY_UNIX = (3 << 8) | VERSION_NEEDED;
const PLAIN_FILE_MODE = (0o100644 << 16) >>> 0;
const UTF8_NAMES = 0x0800;
const STORED = 0;
const DEFLATED = 8;
const LARGEST_32 = 0xffffffff;
const MOST_ENTRIES = 0xffff;

// CRC-32 (the polynomial ZIP uses), eight bytes a step: eight tables, each the one before it
// advanced by a byte of zeros.
const CRC_TABLES = (() => {
  const tables = new Int32Array(8 * 256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    tables[n] = c;
  }
  for (let n = 0; n < 256; n++) {
    for (let t = 1; t < 8; t++) {
      const previous = tables[(t - 1) * 256 + n];
      tables[t * 256 + n] = (previous >>> 8) ^ tables[previous & 0xff];
    }
  }
  return tables;
})();

export function crc32(bytes: Uint8Array): number {
  const t = CRC_TABLES;
  let crc = -1;
  let i = 0;
  for (const whole = bytes.length - (bytes.length % 8); i < whole; i += 8) {
    const low = crc ^ (bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (bytes[i + 3] << 24));
    crc = t[1792 + (low & 0xff)] ^ t[1536 + ((low >>> 8) & 0xff)] ^ t[1280 + ((low >>> 16) & 0xff)] ^ t[1024 + (low >>> 24)] ^
      t[768 + bytes[i + 4]] ^ t[512 + bytes[i + 5]] ^ t[256 + bytes[i + 6]] ^ t[bytes[i + 7]];
  }
  for (; i < bytes.length; i++) crc = (crc >>> 8) ^ t[(crc ^ bytes[i]) & 0xff];
  return (crc ^ -1) >>> 0;
}

/** Whether the platform deflates streams itself (some web views lack the raw form). */
export function canDeflateRaw(): boolean {
  try {
    return typeof CompressionStream === 'function' && Boolean(new CompressionStream('deflate-raw'));
  } catch {
    return false;
  }
}

async function deflateRaw(data: Uint8Array): Promise<Uint8Array> {
  const stream = new CompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  // A failure on the writing side surfaces again when the output is read.
  writer.write(data as Uint8Array<ArrayBuffer>).catch(() => undefined);
  writer.close().catch(() => undefined);
  return new Uint8Array(await new Response(stream.readable).arrayBuffer());
}

interface PackedFile {
  name: Uint8Array;
  flags: number;
  method: number;
  crc: number;
  size: number;
  body: Uint8Array;
  offset: number;
}

// MS-DOS time and date, the only clock the classic headers carry (local time, two-second steps).
function dosTime(date: Date): { time: number; date: number } {
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: ((Math.max(1980, date.getFullYear()) - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

// The fields local header and directory entry share, from "version needed" to the extra length.
function writeCommon(view: DataView, at: number, file: PackedFile, stamp: { time: number; date: number }): void {
  view.setUint16(at, VERSION_NEEDED, true);
  view.setUint16(at + 2, file.flags, true);
  view.setUint16(at + 4, file.method, true);
  view.setUint16(at + 6, stamp.time, true);
  view.setUint16(at + 8, stamp.date, true);
  view.setUint32(at + 10, file.crc, true);
  view.setUint32(at + 14, file.body.length, true);
  view.setUint32(at + 18, file.size, true);
  view.setUint16(at + 22, file.name.length, true);
  view.setUint16(at + 24, 0, true);
}

async function packFile(file: ZipFile, encoder: TextEncoder): Promise<PackedFile> {
  const name = encoder.encode(file.path);
  const ascii = name.length === file.path.length;
  const body = file.deflate ? await deflateRaw(file.data) : file.data;
  return {
    name,
    flags: ascii ? 0 : UTF8_NAMES,
    method: file.deflate ? DEFLATED : STORED,
    crc: crc32(file.data),
    size: file.data.length,
    body,
    offset: 0,
  };
}

/** The archive of `files`, in their order; the deflated ones are compressed side by side. */
export async function writeZip(files: readonly ZipFile[], now = new Date()): Promise<Uint8Array> {
  const encoder = new TextEncoder();
  const packed = await Promise.all(files.map((file) => packFile(file, encoder)));
  let offset = 0;
  for (const file of packed) {
    file.offset = offset;
    offset += LOCAL_HEADER_SIZE + file.name.length + file.body.length;
  }
  const directoryStart = offset;
  const directorySize = packed.reduce((sum, file) => sum + DIRECTORY_ENTRY_SIZE + file.name.length, 0);
  const total = directoryStart + directorySize + END_RECORD_SIZE;
  if (packed.length > MOST_ENTRIES || total > LARGEST_32) throw new Error('ZIP package too large');
  const out = new Uint8Array(total);
  const view = new DataView(out.buffer);
  const stamp = dosTime(now);
  for (const file of packed) {
    view.setUint32(file.offset, LOCAL_HEADER, true);
    writeCommon(view, file.offset + 4, file, stamp);
    out.set(file.name, file.offset + LOCAL_HEADER_SIZE);
    out.set(file.body, file.offset + LOCAL_HEADER_SIZE + file.name.length);
  }
  let at = directoryStart;
  for (const file of packed) {
    view.setUint32(at, DIRECTORY_ENTRY, true);
    view.setUint16(at + 4, MADE_BY_UNIX, true);
    writeCommon(view, at + 6, file, stamp);
    // comment length, disk and internal attributes stay zero
    view.setUint32(at + 38, PLAIN_FILE_MODE, true);
    view.setUint32(at + 42, file.offset, true);
    out.set(file.name, at + DIRECTORY_ENTRY_SIZE);
    at += DIRECTORY_ENTRY_SIZE + file.name.length;
  }
  view.setUint32(at, END_OF_DIRECTORY, true);
  view.setUint16(at + 8, packed.length, true);
  view.setUint16(at + 10, packed.length, true);
  view.setUint32(at + 12, directorySize, true);
  view.setUint32(at + 16, directoryStart, true);
  return out;
}

// A ZIP archive's central directory, read without inflating anything: where each entry's
// data lies and what it claims to weigh. The directory is walked entry by entry, as the
// archive readers do, never trusting the end record's count; zip64 sizes and offsets are
// read from their extra fields.
const END_OF_DIRECTORY = 0x06054b50;
const ZIP64_END_LOCATOR = 0x07064b50;
const ZIP64_END_OF_DIRECTORY = 0x06064b50;
const DIRECTORY_ENTRY = 0x02014b50;
const LOCAL_HEADER = 0x04034b50;
const END_RECORD_SIZE = 22;
const ZIP64_LOCATOR_SIZE = 20;
const ENTRY_HEADER_SIZE = 46;
const LOCAL_HEADER_SIZE = 30;
const LONGEST_COMMENT = 0xffff;
const ZIP64_EXTRA = 0x0001;
const MARKER_32 = 0xffffffff;

export const STORED = 0;
export const DEFLATED = 8;

export interface ZipEntry {
  method: number;
  compressed: number;
  uncompressed: number;
  /** Where the entry's compressed bytes start. */
  dataStart: number;
}

/** null when the bytes hold no ZIP end record; `unreadable` when the directory cannot be walked. */
export type ZipDirectory = { readable: true; entries: ZipEntry[] } | { readable: false };

const UNREADABLE: ZipDirectory = { readable: false };

function findEndOfDirectory(view: DataView): number | null {
  const lowest = Math.max(0, view.byteLength - END_RECORD_SIZE - LONGEST_COMMENT);
  for (let at = view.byteLength - END_RECORD_SIZE; at >= lowest; at--) {
    if (view.getUint32(at, true) === END_OF_DIRECTORY) return at;
  }
  return null;
}

/** An offset of 64 bits as a number, null past what an array could hold anyway. */
function offset64(view: DataView, at: number): number | null {
  const value = view.getBigUint64(at, true);
  return value <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(value) : null;
}

/** The directory's first byte: from the end record, or from the zip64 record it points to. */
function directoryStart(view: DataView, end: number): number | null {
  const locator = end - ZIP64_LOCATOR_SIZE;
  if (locator >= 0 && view.getUint32(locator, true) === ZIP64_END_LOCATOR) {
    const record = offset64(view, locator + 8);
    if (record === null || record + 56 > locator || view.getUint32(record, true) !== ZIP64_END_OF_DIRECTORY) return null;
    return offset64(view, record + 48);
  }
  const start = view.getUint32(end + 16, true);
  return start === MARKER_32 ? null : start;
}

/**
 * The values a zip64 extra field carries in place of the classic fields that hold the
 * marker, in the order the format gives; null when the field is missing or cut short.
 */
function zip64Values(view: DataView, extraStart: number, extraEnd: number, wanted: number): number[] | null {
  for (let at = extraStart; at + 4 <= extraEnd; ) {
    const id = view.getUint16(at, true);
    const size = view.getUint16(at + 2, true);
    if (id === ZIP64_EXTRA) {
      if (size < wanted * 8 || at + 4 + size > extraEnd) return null;
      const values: number[] = [];
      for (let i = 0; i < wanted; i++) {
        const value = offset64(view, at + 4 + i * 8);
        if (value === null) return null;
        values.push(value);
      }
      return values;
    }
    at += 4 + size;
  }
  return null;
}

function readEntry(view: DataView, at: number, limit: number): { entry: ZipEntry; next: number } | null {
  const nameLength = view.getUint16(at + 28, true);
  const extraStart = at + ENTRY_HEADER_SIZE + nameLength;
  const extraEnd = extraStart + view.getUint16(at + 30, true);
  const next = extraEnd + view.getUint16(at + 32, true);
  if (next > limit) return null;
  const classic = [view.getUint32(at + 24, true), view.getUint32(at + 20, true), view.getUint32(at + 42, true)];
  const marked = classic.filter((value) => value === MARKER_32).length;
  const wide = marked ? zip64Values(view, extraStart, extraEnd, marked) : [];
  if (!wide) return null;
  const [uncompressed, compressed, localHeader] = classic.map((value) => (value === MARKER_32 ? wide.shift()! : value));
  if (localHeader + LOCAL_HEADER_SIZE > view.byteLength || view.getUint32(localHeader, true) !== LOCAL_HEADER) return null;
  const dataStart =
    localHeader + LOCAL_HEADER_SIZE + view.getUint16(localHeader + 26, true) + view.getUint16(localHeader + 28, true);
  return { entry: { method: view.getUint16(at + 10, true), compressed, uncompressed, dataStart }, next };
}

export function readZipDirectory(bytes: Uint8Array): ZipDirectory | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = findEndOfDirectory(view);
  if (end === null) return null;
  let at = directoryStart(view, end);
  if (at === null || at > end) return UNREADABLE;
  const entries: ZipEntry[] = [];
  // The directory ends where the next record is not one of its entries (the zip64 record
  // or the end record), whatever the end record counts.
  while (at + ENTRY_HEADER_SIZE <= end && view.getUint32(at, true) === DIRECTORY_ENTRY) {
    const read = readEntry(view, at, end);
    if (!read) return UNREADABLE;
    entries.push(read.entry);
    at = read.next;
  }
  return { readable: true, entries };
}

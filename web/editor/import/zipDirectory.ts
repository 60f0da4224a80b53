// What a ZIP archive's central directory says its entries weigh, read without inflating
// anything: the sizes a reader would have to make room for.
const END_OF_DIRECTORY = 0x06054b50;
const DIRECTORY_ENTRY = 0x02014b50;
const END_RECORD_SIZE = 22;
const ENTRY_HEADER_SIZE = 46;
const LONGEST_COMMENT = 0xffff;

export interface ZipWeight {
  compressed: number;
  uncompressed: number;
}

function findEndOfDirectory(view: DataView): number | null {
  const lowest = Math.max(0, view.byteLength - END_RECORD_SIZE - LONGEST_COMMENT);
  for (let at = view.byteLength - END_RECORD_SIZE; at >= lowest; at--) {
    if (view.getUint32(at, true) === END_OF_DIRECTORY) return at;
  }
  return null;
}

/**
 * Totals of the central directory; null when the bytes hold no readable directory.
 * Sizes too large for the classic fields read as their marker value (4 GiB), which is
 * already more than any document needs.
 */
export function zipWeight(bytes: Uint8Array): ZipWeight | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = findEndOfDirectory(view);
  if (end === null) return null;
  const entries = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const weight: ZipWeight = { compressed: 0, uncompressed: 0 };
  for (let i = 0; i < entries; i++) {
    if (at + ENTRY_HEADER_SIZE > end || view.getUint32(at, true) !== DIRECTORY_ENTRY) return null;
    weight.compressed += view.getUint32(at + 20, true);
    weight.uncompressed += view.getUint32(at + 24, true);
    at += ENTRY_HEADER_SIZE + view.getUint16(at + 28, true) + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
  }
  return weight;
}

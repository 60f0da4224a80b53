// Shared by the import tests: the committed fixtures, archives that inflate without bound,
// and the PDF library's build for Node,
// which runs its worker in-process (stands in for ./pdfjs through vi.mock).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { constants, deflateRawSync } from 'node:zlib';

export const loadPdfjs = () => import('pdfjs-dist/legacy/build/pdf.mjs');

export function fixture(name: string): Uint8Array {
  return new Uint8Array(readFileSync(join(__dirname, 'fixtures', name)));
}

/**
 * A Word-named archive whose one part inflates to `megabytes` MB of zeros from about a
 * kilobyte per megabyte: one flushed deflate block of 1 MB repeated (each refers only to
 * itself), then an empty final block. `shape` says how its directory describes it.
 */
export type BombShape = 'honest' | 'understated' | 'no entries counted' | 'zip64' | 'zip64 markers alone';

export function zipBomb(shape: BombShape, megabytes: number): Uint8Array {
  const block = deflateRawSync(Buffer.alloc(1 << 20), { finishFlush: constants.Z_SYNC_FLUSH });
  const data = Buffer.concat([...Array.from({ length: megabytes }, () => block), Buffer.from([0x03, 0x00])]);
  const name = Buffer.from('word/document.xml');
  const inflated = megabytes * 2 ** 20;
  const claimed = shape === 'understated' ? 4096 : inflated;
  const wide = shape.startsWith('zip64');

  const local = Buffer.alloc(30);
  local.writeUInt32LE(0x04034b50, 0);
  local.writeUInt16LE(20, 4);
  local.writeUInt16LE(8, 8);
  local.writeUInt32LE(data.length, 18);
  local.writeUInt32LE(claimed, 22);
  local.writeUInt16LE(name.length, 26);

  const extra = Buffer.alloc(wide ? 20 : 0);
  if (wide) {
    extra.writeUInt16LE(0x0001, 0);
    extra.writeUInt16LE(16, 2);
    extra.writeBigUInt64LE(BigInt(claimed), 4);
    extra.writeBigUInt64LE(BigInt(data.length), 12);
  }
  const entry = Buffer.alloc(46);
  entry.writeUInt32LE(0x02014b50, 0);
  entry.writeUInt16LE(45, 4);
  entry.writeUInt16LE(20, 6);
  entry.writeUInt16LE(8, 10);
  entry.writeUInt32LE(wide ? 0xffffffff : data.length, 20);
  entry.writeUInt32LE(wide ? 0xffffffff : claimed, 24);
  entry.writeUInt16LE(name.length, 28);
  entry.writeUInt16LE(extra.length, 30);
  const directory = Buffer.concat([entry, name, extra]);
  const directoryStart = local.length + name.length + data.length;

  const zip64 = Buffer.alloc(shape === 'zip64' ? 56 + 20 : 0);
  if (shape === 'zip64') {
    const record = directoryStart + directory.length;
    zip64.writeUInt32LE(0x06064b50, 0);
    zip64.writeBigUInt64LE(44n, 4);
    zip64.writeUInt16LE(45, 12);
    zip64.writeUInt16LE(45, 14);
    zip64.writeBigUInt64LE(1n, 24);
    zip64.writeBigUInt64LE(1n, 32);
    zip64.writeBigUInt64LE(BigInt(directory.length), 40);
    zip64.writeBigUInt64LE(BigInt(directoryStart), 48);
    zip64.writeUInt32LE(0x07064b50, 56);
    zip64.writeBigUInt64LE(BigInt(record), 64);
    zip64.writeUInt32LE(1, 72);
  }
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  const count = shape === 'no entries counted' ? 0 : wide ? 0xffff : 1;
  end.writeUInt16LE(count, 8);
  end.writeUInt16LE(count, 10);
  end.writeUInt32LE(wide ? 0xffffffff : directory.length, 12);
  end.writeUInt32LE(wide ? 0xffffffff : directoryStart, 16);
  return new Uint8Array(Buffer.concat([local, name, data, directory, zip64, end]));
}

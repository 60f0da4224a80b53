// How far an archive entry really inflates, found by inflating it and throwing the output
// away: an entry whose directory understates its size is stopped at the budget, never
// held in memory. The compressed bytes go in small slices, so no single step can produce
// more than a few megabytes (deflate grows at most about 1032:1).
import { DEFLATED, STORED, type ZipEntry } from './zipDirectory';

const SLICE = 16 * 1024;

/** The inflated length of the entry, or a number past `budget` as soon as it is exceeded. */
export async function inflatedLength(bytes: Uint8Array, entry: ZipEntry, budget: number): Promise<number> {
  const data = bytes.subarray(entry.dataStart, Math.min(bytes.length, entry.dataStart + entry.compressed));
  if (entry.method === STORED) return data.length;
  if (entry.method !== DEFLATED) return 0; // no reader inflates it: the converter refuses it itself
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const feeding = (async () => {
    for (let at = 0; at < data.length; at += SLICE) await writer.write(data.slice(at, at + SLICE));
    await writer.close();
  })().catch(() => undefined); // a cancelled or broken stream: the reading side tells
  let length = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      length += value.byteLength;
      if (length > budget) {
        await reader.cancel();
        break;
      }
    }
  } catch {
    // Broken deflate data: what came out so far is what a reader would hold before failing.
  }
  await feeding;
  return length;
}

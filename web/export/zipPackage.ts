// The ZIP container shared by OpenDocument and EPUB: the media type first and stored, so that
// it can be read at a fixed offset, then every entry with no folder entries. Pictures that are
// compressed already are stored: deflating them again costs most of the export and saves nothing.
import JSZip from 'jszip';

export type PackageEntry = readonly [path: string, data: string | Uint8Array];

const COMPRESSED_ALREADY = /\.(jpe?g|png|webp|gif)$/i;

export const entryCompression = (path: string): 'STORE' | 'DEFLATE' => (COMPRESSED_ALREADY.test(path) ? 'STORE' : 'DEFLATE');

export function zipPackage(mime: string, entries: readonly PackageEntry[]): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file('mimetype', mime, { compression: 'STORE', createFolders: false });
  // Text goes in as UTF-8 bytes: the platform's encoder is several times faster than the library's.
  const encoder = new TextEncoder();
  for (const [path, data] of entries) {
    zip.file(path, typeof data === 'string' ? encoder.encode(data) : data, { compression: entryCompression(path), createFolders: false });
  }
  return zip.generateAsync({ type: 'uint8array', mimeType: mime });
}

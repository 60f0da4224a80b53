// The ZIP container shared by OpenDocument and EPUB: the media type first and stored, so that
// it can be read at a fixed offset, then every entry with no folder entries. Pictures that are
// compressed already are stored: deflating them again costs most of the export and saves nothing.
// Where the platform deflates streams itself the package is written by our own writer over it;
// elsewhere the library compresses in script.
import JSZip from 'jszip';
import { canDeflateRaw, writeZip } from './zipWriter';

export type PackageEntry = readonly [path: string, data: string | Uint8Array];

const COMPRESSED_ALREADY = /\.(jpe?g|png|webp|gif)$/i;

export const entryCompression = (path: string): 'STORE' | 'DEFLATE' => (COMPRESSED_ALREADY.test(path) ? 'STORE' : 'DEFLATE');

function zipWithLibrary(mime: string, entries: readonly (readonly [string, Uint8Array])[]): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file('mimetype', mime, { compression: 'STORE', createFolders: false });
  for (const [path, data] of entries) zip.file(path, data, { compression: entryCompression(path), createFolders: false });
  return zip.generateAsync({ type: 'uint8array', mimeType: mime });
}

export function zipPackage(mime: string, entries: readonly PackageEntry[]): Promise<Uint8Array> {
  // Text goes in as UTF-8 bytes: the platform's encoder is several times faster than the library's.
  const encoder = new TextEncoder();
  const files = entries.map(([path, data]) => [path, typeof data === 'string' ? encoder.encode(data) : data] as const);
  if (!canDeflateRaw()) return zipWithLibrary(mime, files);
  return writeZip([
    { path: 'mimetype', data: encoder.encode(mime), deflate: false },
    ...files.map(([path, data]) => ({ path, data, deflate: entryCompression(path) === 'DEFLATE' })),
  ]);
}

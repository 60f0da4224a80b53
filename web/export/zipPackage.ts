// The ZIP container shared by OpenDocument and EPUB: the media type first and stored, so that
// it can be read at a fixed offset, then every entry deflated, with no folder entries.
import JSZip from 'jszip';

export type PackageEntry = readonly [path: string, data: string | Uint8Array];

export function zipPackage(mime: string, entries: readonly PackageEntry[]): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file('mimetype', mime, { compression: 'STORE', createFolders: false });
  for (const [path, data] of entries) zip.file(path, data, { compression: 'DEFLATE', createFolders: false });
  return zip.generateAsync({ type: 'uint8array', mimeType: mime });
}

// Shared by the import tests: the committed fixtures, and the PDF library's build for Node,
// which runs its worker in-process (stands in for ./pdfjs through vi.mock).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

export const loadPdfjs = () => import('pdfjs-dist/legacy/build/pdf.mjs');

export function fixture(name: string): Uint8Array {
  return new Uint8Array(readFileSync(join(__dirname, 'fixtures', name)));
}

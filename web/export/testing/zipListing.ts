// A ZIP package as `unzip` reads it back: each entry's path and compression method, in order.
import { execFileSync } from 'node:child_process';

export interface ZipEntry {
  path: string;
  /** "stored", "deflated" or unzip's own name of another method. */
  method: string;
}

// unzip writes "stor" for a stored entry and "defN", "defX", … for a deflated one, by level.
const methodName = (field: string) => (field === 'stor' ? 'stored' : field.startsWith('def') ? 'deflated' : field);

export function zipListing(file: string): ZipEntry[] {
  return execFileSync('unzip', ['-Z', file], { encoding: 'utf8' })
    .split('\n')
    .filter((line) => /^[-d]r/.test(line))
    .map((line) => line.split(/\s+/))
    .map((fields) => ({ method: methodName(fields[5]), path: fields.slice(8).join(' ') }));
}

/** Pictures that are compressed already are stored; text (XML, XHTML, CSS, SVG) is deflated. */
export const expectedMethod = (path: string): 'stored' | 'deflated' => (/\.(jpe?g|png|webp|gif)$/i.test(path) ? 'stored' : 'deflated');

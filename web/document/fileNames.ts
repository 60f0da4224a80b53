// File and folder names derived from the thesis title and author.

const FORBIDDEN_RUN = /[\\/:*?"<>|]+/g;
const SPACE_RUN = /\s+/g;

// A name on Linux holds at most 255 bytes of UTF-8; a component leaves room for a suffix such as
// ".scriptor". Titles in Chinese or Russian reach these limits well before 100 characters.
const NAME_BYTES = 255;
export const COMPONENT_BYTES = 240;
const utf8 = new TextEncoder();

/** Cuts to at most `maxChars` characters and `maxBytes` bytes of UTF-8, never inside a character. */
export function cutToLimits(text: string, maxChars: number, maxBytes: number): string {
  let bytes = 0;
  let end = 0;
  let count = 0;
  for (const char of text) {
    bytes += utf8.encode(char).length;
    if (count === maxChars || bytes > maxBytes) return text.slice(0, end);
    end += char.length;
    count += 1;
  }
  return text;
}

/**
 * A single safe path component: forbidden characters become "-", white space one space,
 * at most 100 characters (and 240 bytes). "." and ".." would name the folder itself or its
 * parent, so their dots become dashes too.
 */
export function sanitizeFileName(name: string): string {
  const clean = cutToLimits(name.replace(FORBIDDEN_RUN, '-').replace(SPACE_RUN, ' ').trim(), 100, COMPONENT_BYTES);
  if (clean === '') return 'Tesi';
  return clean === '.' || clean === '..' ? clean.replace(/\./g, '-') : clean;
}

/**
 * The folder of a thesis under the backup folder: "Title - Author", or with `tag` (a part of the
 * project id) "Title - Author (tag)" for a thesis whose plain name another one holds already.
 * Never a name made only of dots, which would be hidden, the folder itself or its parent.
 */
export function thesisFolderName(meta: { title?: string; author?: string }, tag?: string): string {
  const title = sanitizeFileName(meta.title ?? '');
  const author = (meta.author ?? '').trim();
  const suffix = tag ? ` (${sanitizeFileName(tag)})` : '';
  const base = author ? `${title} - ${sanitizeFileName(author)}` : title;
  const name = cutToLimits(base, Infinity, NAME_BYTES - utf8.encode(suffix).length) + suffix;
  return /^[.\s]*$/.test(name) ? name.replace(/\./g, '-') : name;
}

/** ASCII letters, digits, "_" and "-" only, accents folded: a name safe on every system. */
export function titleSlug(title: string): string {
  const slug = title
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9_\s-]/g, '')
    .trim()
    .replace(SPACE_RUN, '-')
    .slice(0, 60);
  return slug || 'tesi';
}

export function exportFileName(project: { meta: { title?: string } }, extension: string): string {
  return `${titleSlug(project.meta.title || 'tesi')}.${extension}`;
}

export function joinPaths(...parts: string[]): string {
  return parts.join('/');
}

/** The last component of a path written with "/" or "\". */
export function baseName(path: string): string {
  return path.split(/[/\\]/).pop() ?? path;
}

/** The folder a path stands in; empty for a bare name. */
export function parentFolder(path: string): string {
  return path.slice(0, Math.max(0, path.length - baseName(path).length - 1));
}

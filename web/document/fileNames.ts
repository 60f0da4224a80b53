// File and folder names derived from the thesis title and author.

const FORBIDDEN_RUN = /[\\/:*?"<>|]+/g;
const SPACE_RUN = /\s+/g;

/** Cuts to at most `max` characters without splitting a surrogate pair. */
function cut(text: string, max: number): string {
  const chars = Array.from(text);
  return chars.length > max ? chars.slice(0, max).join('') : text;
}

/**
 * A single safe path component: forbidden characters become "-", white space one space,
 * at most 100 characters. "." and ".." would name the folder itself or its parent, so their
 * dots become dashes too.
 */
export function sanitizeFileName(name: string): string {
  const clean = cut(name.replace(FORBIDDEN_RUN, '-').replace(SPACE_RUN, ' ').trim(), 100);
  if (clean === '') return 'Tesi';
  return clean === '.' || clean === '..' ? clean.replace(/\./g, '-') : clean;
}

export function thesisFolderName(meta: { title?: string; author?: string }): string {
  const title = sanitizeFileName(meta.title ?? '');
  const author = (meta.author ?? '').trim();
  return author ? `${title} - ${sanitizeFileName(author)}` : title;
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

// The languages a thesis is exported in and the names its export files get.
import type { Project } from '../document/project';
import { COMPONENT_BYTES, cutToLimits } from '../document/fileNames';
import { nativeLanguageName } from '../language/languages';

const FORBIDDEN = /[\\/:*?"<>|\u0000-\u001f]/g;
const SPACE_RUN = /\s+/g;
const TRAILING_DOTS_AND_SPACES = /[.\s]+$/;
const MAX_CHARS = 120;
const utf8 = new TextEncoder();

/** The primary language, then the secondary ones in their order. */
export function thesisLanguages(project: Pick<Project, 'meta'>): string[] {
  const { primary, secondary } = project.meta.languages;
  return [primary, ...secondary];
}

/**
 * A title made safe as the stem of an export file name: at most 120 characters and `maxBytes`
 * bytes of UTF-8. The cut comes before the trailing dots and spaces are removed, so a cut that
 * ends on a space cannot leave "Titolo .docx".
 */
export function sanitizeExportName(text: string, maxBytes = COMPONENT_BYTES): string {
  const clean = text.normalize('NFC').replace(FORBIDDEN, ' ').replace(SPACE_RUN, ' ').trim();
  return cutToLimits(clean, MAX_CHARS, maxBytes).replace(TRAILING_DOTS_AND_SPACES, '') || 'Tesi';
}

/**
 * "Title.ext", or "Title - Language.ext" for a thesis in several languages. The whole name stays
 * within the bytes a path component may take, so that the shell can write it and its
 * temporary sibling.
 */
export function languageExportFileName(project: Pick<Project, 'meta'>, lang: string, extension: string): string {
  const title = project.meta.title || 'Tesi';
  if (project.meta.languages.secondary.length === 0) {
    return `${sanitizeExportName(title, COMPONENT_BYTES - utf8.encode(`.${extension}`).length)}.${extension}`;
  }
  const suffix = ` - ${sanitizeExportName(nativeLanguageName(lang))}.${extension}`;
  return sanitizeExportName(title, COMPONENT_BYTES - utf8.encode(suffix).length) + suffix;
}

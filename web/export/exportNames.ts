// Export file names: the thesis title and, for a multilingual thesis, the language version.
import type { Project } from '../document/project';
import { nativeLanguageName } from '../language/languages';

const UNSAFE = /[\\/:*?"<>|\u0000-\u001F]/g;
// Room left under the 255-byte limit of a Linux name for a suffix such as " (PDF-A)".
const NAME_BYTES = 240;
const utf8 = new TextEncoder();

function cutCodePoints(text: string, max: number): string {
  return Array.from(text).slice(0, max).join('');
}

function cutBytes(text: string, max: number): string {
  let out = '';
  let bytes = 0;
  for (const char of text) {
    bytes += utf8.encode(char).length;
    if (bytes > max) break;
    out += char;
  }
  return out;
}

// Trailing dots and spaces go after every cut: a cut can expose them again ("Titolo .docx").
const trimEnd = (text: string) => text.replace(/[.\s]+$/u, '');

export function sanitizeExportName(text: string): string {
  const clean = text.normalize('NFC').replace(UNSAFE, ' ').replace(/\s+/g, ' ').trim();
  return trimEnd(cutCodePoints(clean, 120)) || 'Tesi';
}

/** "La città.docx", or "La città - English.docx" for a language version of a multilingual thesis. */
export function languageExportFileName(project: Pick<Project, 'meta'>, lang: string, extension: string): string {
  const name = nativeLanguageName(lang);
  const language = project.meta.languages.secondary.length
    ? ` - ${sanitizeExportName(name.charAt(0).toLocaleUpperCase(lang) + name.slice(1))}`
    : '';
  const suffix = `${language}.${extension}`;
  const title = sanitizeExportName(project.meta.title || 'Tesi');
  return (trimEnd(cutBytes(title, NAME_BYTES - utf8.encode(suffix).length)) || 'Tesi') + suffix;
}

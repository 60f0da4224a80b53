// What the import accepts, kept apart from the converters so that the menus can name the
// formats without loading the conversion libraries.
import type { FileFilter } from '../../document/fileAccess';
import { i18nMark } from '../../i18n';

export const IMPORT_FILE_FILTER: FileFilter = {
  name: i18nMark('Documenti'),
  extensions: ['docx', 'pdf', 'md', 'markdown', 'html', 'htm', 'txt'],
};

export function fileExtension(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase();
}

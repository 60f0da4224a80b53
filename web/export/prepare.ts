// The thesis made ready for one output language, and the names its files take.
import type { Project } from '../document/project';
import { projectInLanguage } from '../document/translations';
import { nativeLanguageName } from '../language/languages';

/** The primary language, then the secondary ones in their order. */
export function thesisLanguages(project: Pick<Project, 'meta'>): string[] {
  const { primary, secondary } = project.meta.languages;
  return [primary, ...secondary.filter((code) => code !== primary)];
}

export interface ExportPreparation {
  /** Printed output: QR figures and print-only appendices. */
  print?: boolean;
}

/** The language version of the thesis that every output is made from. */
export function projectForExport(project: Project, lang: string, _options: ExportPreparation = {}): Project {
  return projectInLanguage(project, lang);
}

const FORBIDDEN = /[/\\:*?"<>|\u0000-\u001f]/g;

function exportName(text: string): string {
  const clean = [...text.normalize('NFC').replace(FORBIDDEN, ' ').replace(/\s+/g, ' ').trim()].slice(0, 120).join('');
  return clean.replace(/[.\s]+$/, '') || 'Tesi';
}

/** "Title.ext", or "Title - Language.ext" for a thesis in more than one language. */
export function languageExportFileName(project: Pick<Project, 'meta'>, lang: string, extension: string): string {
  const title = exportName(project.meta.title);
  if (project.meta.languages.secondary.length === 0) return `${title}.${extension}`;
  const name = nativeLanguageName(lang);
  const language = name.charAt(0).toLocaleUpperCase(lang) + name.slice(1);
  return `${title} - ${exportName(language)}.${extension}`;
}

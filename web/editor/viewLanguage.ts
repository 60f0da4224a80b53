import type { Project } from '../document/project';

/** The translation language shown in the editor, or null for the primary language. */
export function shownLanguage(project: Project | null, viewLang: string | null): string | null {
  if (!project || !viewLang) return null;
  return project.meta.languages.secondary.includes(viewLang) ? viewLang : null;
}

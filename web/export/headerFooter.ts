// The running heads and feet of the printed thesis: the placeholders a template may hold.
import { i18nMark } from '../i18n';
import type { Project } from '../document/project';

export const HEADER_FOOTER_TOKENS: readonly { token: string; label: string }[] = [
  { token: '{titolo}', label: i18nMark('Titolo tesi') },
  { token: '{autore}', label: i18nMark('Autore') },
  { token: '{capitolo}', label: i18nMark('Capitolo corrente') },
  { token: '{pagina}', label: i18nMark('N. pagina') },
  { token: '{pagine}', label: i18nMark('Totale pagine') },
  { token: '{anno}', label: i18nMark('Anno accademico') },
  { token: '{università}', label: i18nMark('Università') },
  { token: '{relatore}', label: i18nMark('Relatore') },
];

export interface HeaderFooterContext {
  chapter?: string;
  page?: number | string;
  pages?: number | string;
}

export function fillHeaderFooter(
  template: string,
  project: Pick<Project, 'meta'>,
  { chapter, page, pages }: HeaderFooterContext,
): string {
  const { meta } = project;
  const values = new Map<string, string>([
    ['titolo', meta.title],
    ['sottotitolo', meta.subtitle],
    ['autore', meta.author],
    ['università', meta.university],
    ['universita', meta.university],
    ['anno', meta.academicYear],
    ['relatore', meta.supervisor],
    ['capitolo', chapter ?? ''],
    ['pagina', page === undefined ? '' : String(page)],
    ['pagine', pages === undefined ? '' : String(pages)],
  ]);
  return template.replace(/\{([^{}]*)\}/g, (whole, name: string) => values.get(name.toLowerCase()) ?? whole);
}

// The running heads and feet of the printed thesis: the placeholders a template may hold.
import { i18nMark } from '../i18n';
import type { Project } from '../document/project';
import { placeholderMeaning, templatePieces } from './headerFooterTemplate';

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
  const counter = (value: number | string | undefined) => (value === undefined ? '' : String(value));
  return templatePieces(template)
    .map((piece) => {
      if (piece.kind === 'text') return piece.text;
      const meaning = placeholderMeaning(piece.name, project.meta);
      switch (meaning.kind) {
        case 'page': return counter(page);
        case 'pages': return counter(pages);
        case 'chapter': return chapter ?? '';
        case 'meta': return meaning.value;
        case 'unknown': return piece.written;
      }
    })
    .join('');
}

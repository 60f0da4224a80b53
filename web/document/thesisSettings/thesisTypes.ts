import { i18nMark, translate } from '../../i18n';

export const THESIS_TYPES = [
  i18nMark('Tesi di laurea triennale'),
  i18nMark('Tesi di laurea magistrale'),
  i18nMark('Tesi di laurea magistrale a ciclo unico'),
  i18nMark('Tesi di dottorato'),
  i18nMark('Tesi di master'),
  i18nMark('Elaborato finale'),
];

/**
 * The thesis types in the UI language, then the current value when it is none of them (a type
 * typed elsewhere, or chosen in another UI language); empty and repeated entries dropped.
 */
export function thesisTypeOptions(current: string): string[] {
  const options = [...THESIS_TYPES.map((type) => translate(type)), current];
  return [...new Set(options.filter((option) => option.trim() !== ''))];
}

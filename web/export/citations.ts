// The five citation styles: bibliography entries, author-date citations and note citations.
import type { CitationStyleId, Source } from '../document/project';
import { i18nMark } from '../i18n';
import { apaReference } from './citation/apa';
import { chicagoFullNote, chicagoReference } from './citation/chicago';
import { isoReference } from './citation/iso690';
import { L, Q } from './citation/language';
import { mlaReference } from './citation/mla';
import {
  bareLocator, creators, prefixedLocator, sentence, shortAuthors, shortTitle, tidySource, yearOrNoDate,
} from './citation/pieces';
import { umanisticoFullNote, umanisticoReference } from './citation/umanistico';
import { CitationRuns, type TextRun } from './runs';

export { citationLanguage, setCitationLanguage } from './citation/language';

export interface CitationStyle {
  id: CitationStyleId;
  label: string;
  kind: 'note' | 'author-date';
  hint: string;
}

// Labels and hints are UI texts: callers show them through translate.
export const CITATION_STYLES: readonly CitationStyle[] = [
  {
    id: 'umanistico',
    kind: 'note',
    label: i18nMark('Umanistico italiano (note)'),
    hint: i18nMark(
      'Citazioni in nota a piè di pagina, con Ivi e Ibidem. Diffuso in lettere, storia, filosofia, giurisprudenza.',
    ),
  },
  {
    id: 'chicago',
    kind: 'note',
    label: i18nMark('Chicago (note e bibliografia)'),
    hint: i18nMark('Note a piè di pagina in stile Chicago 17ª ed., con forma breve dopo la prima citazione.'),
  },
  {
    id: 'apa',
    kind: 'author-date',
    label: i18nMark('APA 7 (autore-data)'),
    hint: i18nMark(
      '(Rossi, 2020, p. 23). Diffuso in psicologia, scienze sociali, economia, scienze della formazione.',
    ),
  },
  {
    id: 'mla',
    kind: 'author-date',
    label: i18nMark('MLA 9 (autore-pagina)'),
    hint: i18nMark('(Rossi 23). Diffuso negli studi linguistici e letterari.'),
  },
  {
    id: 'iso690',
    kind: 'author-date',
    label: i18nMark('ISO 690 (autore-data)'),
    hint: i18nMark(
      '(Rossi, 2020, p. 23) con bibliografia secondo la norma ISO 690, usata da molte biblioteche italiane.',
    ),
  },
];

// The style with that id; an unknown id means the Italian humanities style.
export function citationStyle(id: string): CitationStyle {
  return CITATION_STYLES.find((style) => style.id === id) ?? CITATION_STYLES[0];
}

export function isNoteStyle(id: string): boolean {
  return citationStyle(id).kind === 'note';
}

export type NoteForm = 'full' | 'short' | 'ivi' | 'ibidem';

const REFERENCE_FORMATTERS: Record<CitationStyleId, (source: Source) => TextRun[]> = {
  umanistico: umanisticoReference,
  chicago: chicagoReference,
  apa: apaReference,
  mla: mlaReference,
  iso690: isoReference,
};

export function formatReference(source: Source, styleId: string): TextRun[] {
  return REFERENCE_FORMATTERS[citationStyle(styleId).id](tidySource(source));
}

// (Rossi 23) for MLA; (Rossi, 2020, p. 23) for the other author-date styles.
export function inlineCitation(source: Source, locator: string, styleId: string): TextRun[] {
  const tidy = tidySource(source);
  const style = citationStyle(styleId).id;
  const persons = creators(tidy).persons;
  if (style === 'mla') {
    const who = shortAuthors(persons, 3, L('and')) || Q(shortTitle(tidy.title));
    const at = bareLocator(locator);
    return new CitationRuns().roman(`(${who}${at ? ` ${at}` : ''})`).build();
  }
  const who = shortAuthors(persons, 3, style === 'apa' ? '&' : L('and')) || shortTitle(tidy.title);
  const at = prefixedLocator(locator);
  return new CitationRuns().roman(`(${who}, ${yearOrNoDate(tidy)}${at ? `, ${at}` : ''})`).build();
}

export function noteCitation(source: Source, locator: string, styleId: string, form: NoteForm): TextRun[] {
  const tidy = tidySource(source);
  const chicago = citationStyle(styleId).id === 'chicago';
  const r = new CitationRuns();
  switch (form) {
    case 'ibidem':
      return chicago ? r.roman('Ibid.').build() : r.italic(sentence(L('ibidem'))).build();
    case 'ivi': {
      // Without a locator "Ivi" closes on its own, with no dangling ", ".
      const at = chicago ? bareLocator(locator) : prefixedLocator(locator);
      if (chicago) r.roman('Ibid.');
      else r.italic(L('ivi'));
      if (at) r.roman(`, ${at}`);
      return r.stop().build();
    }
    case 'short': {
      const who = shortAuthors(creators(tidy).persons, 4, L('and'));
      if (who) r.roman(`${who}, `);
      const title = shortTitle(tidy.title);
      if (tidy.type === 'article' || tidy.type === 'chapter') r.roman(Q(title));
      else r.italic(title);
      const at = chicago ? bareLocator(locator) : prefixedLocator(locator);
      if (at) r.roman(`, ${at}`);
      return r.stop().build();
    }
    default:
      return chicago ? chicagoFullNote(tidy, locator) : umanisticoFullNote(tidy, locator);
  }
}

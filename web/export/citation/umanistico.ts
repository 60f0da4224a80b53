import type { Person, Source } from '../../document/project';
import { CitationRuns, type TextRun } from '../runs';
import { L, longDate, Q } from './language';
import {
  creators, edition, editedBy, initialsFirst, inverted, type NameForm, prefixedLocator, publisherPlaceYear, range,
  yearOrNoDate,
} from './pieces';

// M. Rossi, A. Bianchi (a cura di)
const editorList = (editors: readonly Person[]) => editedBy(editors.map(initialsFirst).join(', '));

// The bibliography writes authors inverted, the notes initials first; both end in ", ".
function authorsLead(r: CitationRuns, source: Source, form: NameForm): void {
  const { persons, edited } = creators(source);
  if (!persons.length) return;
  r.roman(`${edited ? editorList(persons) : persons.map(form).join(', ')}, `);
}

// Title, journal and pages: the same in the bibliography and in a full note.
function articleBody(r: CitationRuns, source: Source): void {
  r.roman(`${Q(source.title)}, ${L('in')} `).italic(source.container);
  if (source.volume) r.roman(`, ${source.volume}`);
  if (source.issue) r.roman(`, ${source.issue}`);
  r.roman(` (${yearOrNoDate(source)})`);
  if (source.pages) r.roman(`, pp. ${range(source.pages)}`);
}

function chapterBody(r: CitationRuns, source: Source): void {
  r.roman(`${Q(source.title)}, ${L('in')} `);
  if (source.editors.length) r.roman(`${editorList(source.editors)}, `);
  r.italic(source.container);
  const publication = publisherPlaceYear(source);
  if (publication) r.roman(`, ${publication}`);
}

function webBody(r: CitationRuns, source: Source, withYear: boolean): void {
  r.italic(source.title);
  if (source.container) r.roman(`, ${source.container}`);
  if (withYear && source.year) r.roman(`, ${source.year}`);
  if (source.url) r.roman(`, ${source.url}`);
  if (source.accessed) r.roman(` (${L('accessed')} ${longDate(source.accessed)})`);
}

export function umanisticoReference(source: Source): TextRun[] {
  const r = new CitationRuns();
  authorsLead(r, source, inverted);
  switch (source.type) {
    case 'article':
      articleBody(r, source);
      break;
    case 'chapter':
      chapterBody(r, source);
      if (source.pages) r.roman(`, pp. ${range(source.pages)}`);
      break;
    case 'web':
      webBody(r, source, true);
      break;
    case 'thesis':
      r.italic(source.title).roman(`, ${L('thesis')}`);
      if (source.institution) r.roman(`, ${source.institution}`);
      r.roman(`, ${yearOrNoDate(source)}`);
      break;
    default:
      r.italic(source.title);
      if (source.edition) r.roman(`, ${edition(source.edition)}`);
      r.roman(`, ${publisherPlaceYear(source) || yearOrNoDate(source)}`);
  }
  return r.stop().build();
}

export function umanisticoFullNote(source: Source, locator: string): TextRun[] {
  const r = new CitationRuns();
  authorsLead(r, source, initialsFirst);
  const located = prefixedLocator(locator);
  switch (source.type) {
    case 'article':
      articleBody(r, source);
      if (located) r.roman(`: ${located}`);
      break;
    case 'web':
      webBody(r, source, false);
      break;
    case 'chapter':
      chapterBody(r, source);
      if (located) r.roman(`, ${located}`);
      break;
    default: {
      r.italic(source.title);
      const publication = publisherPlaceYear(source);
      if (publication) r.roman(`, ${publication}`);
      if (located) r.roman(`, ${located}`);
    }
  }
  return r.stop().build();
}

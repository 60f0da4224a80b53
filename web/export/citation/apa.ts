import type { Person, Source } from '../../document/project';
import { CitationRuns, type TextRun } from '../runs';
import { L } from './language';
import {
  capitalize, creators, doiUrl, edition, editedBy, initialsFirst, invertedInitials, list, range, sentence,
  yearOrNoDate,
} from './pieces';

const editorList = (editors: readonly Person[]) => list(editors.map(initialsFirst), ' & ');

function names(source: Source): string {
  const { persons, edited } = creators(source);
  if (edited) return editedBy(editorList(persons), capitalize(L('editedBy')));
  return list(persons.map(invertedInitials), ', & ');
}

export function apaReference(source: Source): TextRun[] {
  const r = new CitationRuns();
  const authors = names(source);
  if (authors) r.roman(`${sentence(authors)} `);
  r.roman(`(${yearOrNoDate(source)}). `);
  const { title, container, volume, issue, pages, publisher } = source;
  switch (source.type) {
    case 'article':
      r.roman(`${sentence(title)} `).italic(container);
      if (volume) r.roman(', ').italic(volume);
      if (issue) r.roman(`(${issue})`);
      if (pages) r.roman(`, ${range(pages)}`);
      r.stop();
      break;
    case 'chapter':
      r.roman(`${sentence(title)} In `);
      if (source.editors.length) r.roman(`${editedBy(editorList(source.editors), capitalize(L('editedBy')))}, `);
      r.italic(container);
      if (pages) r.roman(` (pp. ${range(pages)})`);
      r.stop();
      if (publisher) r.roman(` ${sentence(publisher)}`);
      break;
    case 'thesis':
      r.italic(title).roman(` [${capitalize(L('thesis'))}`);
      if (source.institution) r.roman(`, ${source.institution}`);
      r.roman('].');
      break;
    case 'web':
      r.italic(sentence(title));
      if (container) r.roman(` ${sentence(container)}`);
      break;
    default:
      r.italic(title);
      if (source.edition) r.roman(` (${edition(source.edition)})`);
      r.stop();
      if (publisher) r.roman(` ${sentence(publisher)}`);
  }
  const link = doiUrl(source.doi) || source.url.trim();
  if (link) r.roman(` ${link}`);
  return r.build();
}

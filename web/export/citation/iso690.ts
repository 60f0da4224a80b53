import type { Person, Source } from '../../document/project';
import { CitationRuns, type TextRun } from '../runs';
import { L, longDate, upperCase } from './language';
import { capitalize, creators, edition, editedBy, placePublisher, range, sentence, yearOrNoDate } from './pieces';

// ROSSI, Mario
const isoName = (p: Person) => (p.given ? `${upperCase(p.family)}, ${p.given}` : upperCase(p.family));
const editorList = (editors: readonly Person[]) => editedBy(editors.map(isoName).join('; '));

function names(source: Source): string {
  const { persons, edited } = creators(source);
  if (edited) return editorList(persons);
  if (persons.length > 3) return `${isoName(persons[0])} et al.`;
  return persons.map(isoName).join('; ');
}

export function isoReference(source: Source): TextRun[] {
  const r = new CitationRuns();
  const authors = names(source);
  if (authors) r.roman(`${sentence(authors)} `);
  const { title, container, volume, issue, pages } = source;
  const year = yearOrNoDate(source);
  const placeAndPublisher = placePublisher(source);
  switch (source.type) {
    case 'article':
      r.roman(`${sentence(title)} `).italic(sentence(container)).roman(` ${year}`);
      if (volume) r.roman(`, vol. ${volume}`);
      if (issue) r.roman(`, n. ${issue}`);
      if (pages) r.roman(`, pp. ${range(pages)}`);
      r.stop();
      break;
    case 'chapter':
      r.roman(`${sentence(title)} ${capitalize(L('in'))}: `);
      if (source.editors.length) r.roman(`${editorList(source.editors)}. `);
      r.italic(sentence(container));
      if (placeAndPublisher) r.roman(` ${placeAndPublisher},`);
      r.roman(` ${year}`);
      if (pages) r.roman(`, pp. ${range(pages)}`);
      r.stop();
      break;
    case 'web':
      r.italic(title).roman(` [${L('online')}].`);
      if (container) r.roman(` ${sentence(container)}`);
      if (source.year) r.roman(` ${source.year}.`);
      if (source.accessed) r.roman(` [${L('accessed')} ${longDate(source.accessed)}].`);
      if (source.url) r.roman(` URL: ${source.url}`);
      return r.build();
    case 'thesis':
      r.italic(sentence(title)).roman(` ${capitalize(L('thesis'))}`);
      if (source.institution) r.roman(`, ${source.institution}`);
      r.roman(`, ${year}`).stop();
      break;
    default:
      r.italic(sentence(title));
      if (source.edition) r.roman(` ${edition(source.edition)}`);
      if (placeAndPublisher) r.roman(` ${placeAndPublisher},`);
      r.roman(` ${year}`).stop();
      if (source.isbn) r.roman(` ISBN ${source.isbn}.`);
  }
  if (source.doi) r.roman(` DOI: ${source.doi}.`);
  return r.build();
}

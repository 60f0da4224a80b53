import type { Source } from '../../document/project';
import { CitationRuns, type TextRun } from '../runs';
import { L, longDate, Q } from './language';
import {
  bareLocator, capitalize, creators, direct, directList, doiUrl, editedBy, inverted, joinPresent, list,
  placePublisher, range, sentence, yearOrNoDate,
} from './pieces';

// Rossi, Mario, Anna Bianchi, and Luca Verdi
function bibliographyNames(source: Source): string {
  const { persons, edited } = creators(source);
  if (edited) return editedBy(directList(persons));
  if (!persons.length) return '';
  const names = [inverted(persons[0]), ...persons.slice(1).map(direct)];
  return list(names, names.length > 2 ? `, ${L('and')} ` : ` ${L('and')} `);
}

export function chicagoReference(source: Source): TextRun[] {
  const r = new CitationRuns();
  const authors = bibliographyNames(source);
  if (authors) r.roman(`${sentence(authors)} `);
  const { title, container, volume, issue, pages } = source;
  const year = yearOrNoDate(source);
  const placeAndPublisher = placePublisher(source);
  switch (source.type) {
    case 'article':
      r.roman(`${Q(sentence(title))} `).italic(container);
      if (volume) r.roman(` ${volume}`);
      if (issue) r.roman(`, n. ${issue}`);
      r.roman(` (${year})`);
      if (pages) r.roman(`: ${range(pages)}`);
      r.stop();
      break;
    case 'chapter':
      r.roman(`${Q(sentence(title))} ${capitalize(L('in'))} `).italic(container);
      if (source.editors.length) r.roman(`, ${L('editedBy')} ${directList(source.editors)}`);
      if (pages) r.roman(`, ${range(pages)}`);
      r.stop();
      if (placeAndPublisher) r.roman(` ${placeAndPublisher},`);
      r.roman(` ${year}`).stop();
      break;
    case 'web':
      r.roman(Q(sentence(title)));
      if (container) r.roman(` ${sentence(container)}`);
      if (source.accessed) r.roman(` ${capitalize(L('accessed'))} ${longDate(source.accessed)}.`);
      if (source.url) r.roman(` ${source.url}.`);
      return r.build();
    default:
      r.italic(sentence(title));
      if (placeAndPublisher) r.roman(` ${placeAndPublisher},`);
      r.roman(` ${year}`).stop();
  }
  const doi = doiUrl(source.doi);
  if (doi) r.roman(` ${doi}.`);
  return r.build();
}

// Mario Rossi and Anna Bianchi, "Title," ...
export function chicagoFullNote(source: Source, locator: string): TextRun[] {
  const r = new CitationRuns();
  const { persons, edited } = creators(source);
  const authors = edited ? editedBy(directList(persons)) : directList(persons);
  if (authors) r.roman(`${authors}, `);
  const { title, container } = source;
  const located = bareLocator(locator);
  const publication = joinPresent([placePublisher(source), yearOrNoDate(source)], ', ');
  switch (source.type) {
    case 'article':
      r.roman(`${Q(title)}, `).italic(container);
      if (source.volume) r.roman(` ${source.volume}`);
      if (source.issue) r.roman(`, n. ${source.issue}`);
      r.roman(` (${yearOrNoDate(source)})`);
      if (located || source.pages) r.roman(`: ${located || range(source.pages)}`);
      break;
    case 'web':
      r.roman(Q(title));
      if (container) r.roman(`, ${container}`);
      if (source.url) r.roman(`, ${source.url}`);
      break;
    case 'chapter':
      r.roman(`${Q(title)}, ${L('in')} `).italic(container).roman(` (${publication})`);
      if (located) r.roman(`, ${located}`);
      break;
    default:
      r.italic(title).roman(` (${publication})`);
      if (located) r.roman(`, ${located}`);
  }
  return r.stop().build();
}

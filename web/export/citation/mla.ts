import type { Source } from '../../document/project';
import { CitationRuns, type TextRun } from '../runs';
import { L, longDate, Q } from './language';
import {
  capitalize, creators, direct, directList, doiUrl, edition, editedBy, inverted, range, sentence, yearOrNoDate,
} from './pieces';

function names(source: Source): string {
  const { persons, edited } = creators(source);
  if (edited) return editedBy(directList(persons));
  if (persons.length > 2) return `${inverted(persons[0])} et al.`;
  if (persons.length === 2) return `${inverted(persons[0])} ${L('and')} ${direct(persons[1])}`;
  return persons.length ? inverted(persons[0]) : '';
}

export function mlaReference(source: Source): TextRun[] {
  const r = new CitationRuns();
  const authors = names(source);
  if (authors) r.roman(`${sentence(authors)} `);
  const { title, container, volume, issue, year, pages, publisher } = source;
  switch (source.type) {
    case 'article':
      r.roman(`${Q(sentence(title))} `).italic(container);
      if (volume) r.roman(`, vol. ${volume}`);
      if (issue) r.roman(`, n. ${issue}`);
      if (year) r.roman(`, ${year}`);
      if (pages) r.roman(`, pp. ${range(pages)}`);
      r.stop();
      break;
    case 'chapter':
      r.roman(`${Q(sentence(title))} `).italic(container);
      if (source.editors.length) r.roman(`, ${L('editedBy')} ${directList(source.editors)}`);
      if (publisher) r.roman(`, ${publisher}`);
      if (year) r.roman(`, ${year}`);
      if (pages) r.roman(`, pp. ${range(pages)}`);
      r.stop();
      break;
    case 'web': {
      r.italic(sentence(title));
      const address = source.url.replace(/^https?:\/\//, '');
      const listed = [container, year].filter(Boolean);
      // The last listed element closes the entry when neither address nor date follows.
      const closes = !address && !source.accessed;
      listed.forEach((element, n) => r.roman(` ${element}${closes && n === listed.length - 1 ? '.' : ','}`));
      if (address) r.roman(` ${address}.`);
      if (source.accessed) r.roman(` ${capitalize(L('accessed'))} ${longDate(source.accessed)}.`);
      return r.build();
    }
    default:
      r.italic(sentence(title));
      if (source.edition) r.roman(` ${edition(source.edition)},`);
      if (publisher) r.roman(` ${publisher},`);
      r.roman(` ${yearOrNoDate(source)}`).stop();
  }
  const doi = doiUrl(source.doi);
  if (doi) r.roman(` ${doi}.`);
  return r.build();
}

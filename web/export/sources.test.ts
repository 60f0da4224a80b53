import { describe, expect, it } from 'vitest';
import type { Source } from '../document/project';
import { emptySource, formatPersons, parsePersons, sortSources, sourceLabel, SOURCE_TYPES } from './sources';

const src = (patch: Partial<Source>): Source => ({ ...emptySource(), ...patch });

describe('sources', () => {
  it('offers the seven types and a blank book', () => {
    expect(SOURCE_TYPES.map((t) => t.id)).toEqual(['book', 'article', 'chapter', 'thesis', 'web', 'report', 'other']);
    const blank = emptySource();
    expect(blank.type).toBe('book');
    expect([blank.authors, blank.editors]).toEqual([[], []]);
    expect(blank.title + blank.doi + blank.accessed + blank.note).toBe('');
  });

  it.each([
    [src({ authors: [{ family: 'Rossi', given: 'M.' }, { family: 'Bianchi', given: '' }], year: '2020', title: 'T' }), 'Rossi e Bianchi 2020 – T'],
    [src({ authors: ['A', 'B', 'C'].map((family) => ({ family, given: '' })), title: 'T' }), 'A et al. – T'],
    [src({ container: 'Treccani', title: 'Voce' }), 'Treccani – Voce'],
    [src({}), 'Senza autore – Senza titolo'],
  ])('labels a source in one line: %#', (source, expected) => {
    expect(sourceLabel(source)).toBe(expected);
  });

  it('sorts by first author, else title, with Italian collation and year as tie-break', () => {
    const sources = [
      src({ id: 'z', authors: [{ family: 'zeta', given: '' }], title: 'A' }),
      src({ id: 'e2', authors: [{ family: 'Eco', given: '' }], year: '1990', title: 'B' }),
      src({ id: 'accent', authors: [{ family: 'Èrcole', given: '' }], title: 'C' }),
      src({ id: 'e1', authors: [{ family: 'Eco', given: '' }], year: '1977', title: 'Z' }),
      src({ id: 'title', title: 'Dizionario' }),
      src({ id: 'blank', authors: [{ family: '', given: 'Anon' }], title: 'Fiabe' }),
    ];
    expect(sortSources(sources).map((s) => s.id)).toEqual(['title', 'e1', 'e2', 'accent', 'blank', 'z']);
    expect(sources[0].id).toBe('z');
  });

  it('reads persons inverted or direct, one per line or semicolon, and writes them back', () => {
    const persons = parsePersons('Rossi, Mario\n Anna  Maria Bianchi ; Eco;;\r\nDe Luca, Jean-Paul, jr.');
    expect(persons).toEqual([
      { family: 'Rossi', given: 'Mario' },
      { family: 'Bianchi', given: 'Anna Maria' },
      { family: 'Eco', given: '' },
      { family: 'De Luca', given: 'Jean-Paul, jr.' },
    ]);
    expect(formatPersons(persons)).toBe('Rossi, Mario; Bianchi, Anna Maria; Eco; De Luca, Jean-Paul, jr.');
    expect(parsePersons(formatPersons(persons))).toEqual(persons);
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import type { Person, Source } from '../document/project';
import {
  CITATION_STYLES, citationStyle, formatReference, inlineCitation, isNoteStyle, noteCitation, setCitationLanguage,
  type NoteForm,
} from './citations';
import { runsToHtml, runsToMarkdown, runsToText } from './runs';
import { emptySource } from './sources';

const person = (family: string, given = ''): Person => ({ family, given });

function source(patch: Partial<Source>): Source {
  return { ...emptySource(), id: 'x', ...patch };
}

const book = source({
  authors: [person('Rossi', 'Mario'), person('Bianchi', 'Anna')],
  title: 'Storia della lingua: dalle origini a oggi',
  publisher: 'Einaudi',
  place: 'Torino',
  year: '2020',
  edition: '2',
  isbn: '978-88-06-12345-6',
});
const article = source({
  type: 'article',
  authors: [person('Verdi', 'Luca')],
  title: 'Il lessico dei giuristi',
  container: 'Lingua nostra',
  volume: '12',
  issue: '3',
  year: '2019',
  pages: '45 - 67',
  doi: 'https://doi.org/10.1000/xyz',
});
const chapter = source({
  type: 'chapter',
  authors: [person('Neri', 'Paola')],
  editors: [person('Gialli', 'Jean-Paul'), person('Blu', 'Carla')],
  title: 'Dialetti e scuola',
  container: "Lingue d'Italia",
  publisher: 'Il Mulino',
  place: 'Bologna',
  year: '2018',
  pages: '101-130',
});
const thesis = source({
  type: 'thesis',
  authors: [person('Russo', 'Marco')],
  title: 'Le fonti del diritto',
  institution: 'Università di Pisa',
  year: '2021',
});
const web = source({
  type: 'web',
  title: "Storia dell'accademia",
  container: 'Accademia della Crusca',
  year: '2023',
  url: 'https://accademia.it/storia',
  accessed: '2024-03-05',
});
// An edited volume without authors, date or publisher.
const edited = source({ editors: [person('Ferri', 'Giulia')], title: 'Atlante linguistico' });

const FIXTURES = { book, article, chapter, thesis, web, edited };
type Fixture = keyof typeof FIXTURES;

afterEach(() => setCitationLanguage('it'));

function reference(style: string, lang: string, fixture: Source): string {
  setCitationLanguage(lang);
  return runsToMarkdown(formatReference(fixture, style));
}

describe('bibliography entries', () => {
  const golden: Record<string, [string, Record<Fixture, string>]> = {
    umanistico: [
      'it',
      {
        book: 'Rossi, Mario, Bianchi, Anna, *Storia della lingua: dalle origini a oggi*, 2ª ed., Einaudi, Torino 2020.',
        article: 'Verdi, Luca, «Il lessico dei giuristi», in *Lingua nostra*, 12, 3 (2019), pp. 45–67.',
        chapter:
          "Neri, Paola, «Dialetti e scuola», in J. P. Gialli, C. Blu (a cura di), *Lingue d'Italia*, Il Mulino, Bologna 2018, pp. 101–130.",
        thesis: 'Russo, Marco, *Le fonti del diritto*, tesi, Università di Pisa, 2021.',
        web: "*Storia dell'accademia*, Accademia della Crusca, 2023, https://accademia.it/storia (consultato il 5 marzo 2024).",
        edited: 'G. Ferri (a cura di), *Atlante linguistico*, s.d.',
      },
    ],
    apa: [
      'en',
      {
        book: 'Rossi, M., & Bianchi, A. (2020). *Storia della lingua: dalle origini a oggi* (2 ed.). Einaudi.',
        article: 'Verdi, L. (2019). Il lessico dei giuristi. *Lingua nostra*, *12*(3), 45–67. https://doi.org/10.1000/xyz',
        chapter:
          "Neri, P. (2018). Dialetti e scuola. In J. P. Gialli & C. Blu (Edited by), *Lingue d'Italia* (pp. 101–130). Il Mulino.",
        thesis: 'Russo, M. (2021). *Le fonti del diritto* [Thesis, Università di Pisa].',
        web: "(2023). *Storia dell'accademia.* Accademia della Crusca. https://accademia.it/storia",
        edited: 'G. Ferri (Edited by). (n.d.). *Atlante linguistico*.',
      },
    ],
    mla: [
      'en',
      {
        book: 'Rossi, Mario and Anna Bianchi. *Storia della lingua: dalle origini a oggi.* 2 ed., Einaudi, 2020.',
        article:
          'Verdi, Luca. “Il lessico dei giuristi.” *Lingua nostra*, vol. 12, n. 3, 2019, pp. 45–67. https://doi.org/10.1000/xyz.',
        chapter:
          "Neri, Paola. “Dialetti e scuola.” *Lingue d'Italia*, edited by Jean-Paul Gialli and Carla Blu, Il Mulino, 2018, pp. 101–130.",
        thesis: 'Russo, Marco. *Le fonti del diritto.* 2021.',
        web: "*Storia dell'accademia.* Accademia della Crusca, 2023, accademia.it/storia. Accessed March 5, 2024.",
        edited: 'Giulia Ferri (edited by). *Atlante linguistico.* n.d.',
      },
    ],
    iso690: [
      'it',
      {
        book: 'ROSSI, Mario; BIANCHI, Anna. *Storia della lingua: dalle origini a oggi.* 2ª ed. Torino: Einaudi, 2020. ISBN 978-88-06-12345-6.',
        article:
          'VERDI, Luca. Il lessico dei giuristi. *Lingua nostra.* 2019, vol. 12, n. 3, pp. 45–67. DOI: https://doi.org/10.1000/xyz.',
        chapter:
          "NERI, Paola. Dialetti e scuola. In: GIALLI, Jean-Paul; BLU, Carla (a cura di). *Lingue d'Italia.* Bologna: Il Mulino, 2018, pp. 101–130.",
        thesis: 'RUSSO, Marco. *Le fonti del diritto.* Tesi, Università di Pisa, 2021.',
        web: "*Storia dell'accademia* [online]. Accademia della Crusca. 2023. [consultato il 5 marzo 2024]. URL: https://accademia.it/storia",
        edited: 'FERRI, Giulia (a cura di). *Atlante linguistico.* s.d.',
      },
    ],
    chicago: [
      'en',
      {
        book: 'Rossi, Mario and Anna Bianchi. *Storia della lingua: dalle origini a oggi.* Torino: Einaudi, 2020.',
        article: 'Verdi, Luca. “Il lessico dei giuristi.” *Lingua nostra* 12, n. 3 (2019): 45–67. https://doi.org/10.1000/xyz.',
        chapter:
          "Neri, Paola. “Dialetti e scuola.” In *Lingue d'Italia*, edited by Jean-Paul Gialli and Carla Blu, 101–130. Bologna: Il Mulino, 2018.",
        thesis: 'Russo, Marco. *Le fonti del diritto.* 2021.',
        web: "“Storia dell'accademia.” Accademia della Crusca. Accessed March 5, 2024. https://accademia.it/storia.",
        edited: 'Giulia Ferri (edited by). *Atlante linguistico.* n.d.',
      },
    ],
  };

  for (const [style, [lang, entries]] of Object.entries(golden)) {
    it.each(Object.entries(entries))(`${style} (${lang}): %s`, (fixture, expected) => {
      expect(reference(style, lang, FIXTURES[fixture as Fixture])).toBe(expected);
    });
  }

  it('never ends an entry with a space or doubles a full stop', () => {
    const bare = [source({ title: 'Senza editore' }), source({ type: 'chapter', title: 'Capitolo' }), edited];
    for (const style of CITATION_STYLES) {
      for (const lang of ['it', 'en', 'de', 'fr', 'ar']) {
        for (const fixture of [...Object.values(FIXTURES), ...bare]) {
          const text = reference(style.id, lang, fixture);
          expect(text, `${style.id} ${lang}`).not.toMatch(/\s$|\.\.|\. ?\.|, ?\./);
        }
      }
    }
  });

  it('lists authors by each style’s rule for three and four authors', () => {
    const three = source({
      authors: [person('Rossi', 'Mario'), person('Bianchi', 'Anna'), person('Verdi', 'Luca')],
      title: 'Opera',
      year: '2001',
    });
    const four = source({ ...three, authors: [...three.authors, person('Neri', 'Ada')] });
    expect(reference('chicago', 'it', three)).toBe('Rossi, Mario, Anna Bianchi, e Luca Verdi. *Opera.* 2001.');
    expect(reference('mla', 'it', three)).toBe('Rossi, Mario et al. *Opera.* 2001.');
    expect(reference('apa', 'en', three)).toBe('Rossi, M., Bianchi, A., & Verdi, L. (2001). *Opera*.');
    expect(reference('iso690', 'it', three)).toBe('ROSSI, Mario; BIANCHI, Anna; VERDI, Luca. *Opera.* 2001.');
    expect(reference('iso690', 'it', four)).toBe('ROSSI, Mario et al. *Opera.* 2001.');
  });

  it('treats report, other and unknown types like books, and an unknown style like umanistico', () => {
    const expected = reference('umanistico', 'it', book);
    for (const type of ['report', 'other', 'pamphlet']) {
      expect(reference('umanistico', 'it', { ...book, type } as Source)).toBe(expected);
    }
    expect(reference('harvard', 'it', book)).toBe(expected);
  });

  it('formats sources with missing fields from older files', () => {
    const partial = { id: 'p', type: 'book', title: '  Appunti  ' } as unknown as Source;
    expect(reference('apa', 'it', partial)).toBe('(s.d.). *Appunti*.');
  });

  it('reads a DOI with any resolver prefix and keeps dates it cannot read', () => {
    const dx = source({ type: 'web', title: 'T', doi: 'http://dx.doi.org/10.5/a', accessed: 'ieri' });
    expect(reference('apa', 'en', dx)).toBe('(n.d.). *T.* https://doi.org/10.5/a');
    expect(reference('chicago', 'en', dx)).toBe('“T.” Accessed ieri.');
    expect(reference('chicago', 'de', web)).toContain('Abgerufen am 5. März 2024.');
  });

  // xampl's minimal entries: an article without journal, a chapter without book title.
  it.each(CITATION_STYLES.flatMap((style) => [article, chapter].map((part) => [style.id, part.type, part] as const)))(
    '%s writes a %s without its container with nothing dangling',
    (style, _type, part) => {
      const orphan = { ...part, container: '' };
      const texts = [reference(style, 'it', orphan)];
      if (isNoteStyle(style)) texts.push(runsToText(noteCitation(orphan, '23', style, 'full')));
      for (const text of texts) {
        expect(text).toContain(part.title);
        expect(text).not.toMatch(/\s[.,:]|\s{2}|\b[Ii]n\b:?\s*([.,(]|$)/);
      }
    },
  );

  // BibTeX files often spell the edition out; only a number takes the Italian ordinal.
  it.each([
    ['2', 'Titolo*, 2ª ed.,'],
    ['Second', 'Titolo*, Second ed.,'],
    ['3rd', 'Titolo*, 3rd ed.,'],
  ])('writes edition %s as %s', (text, expected) => {
    expect(reference('umanistico', 'it', source({ title: 'Titolo', edition: text }))).toContain(expected);
  });

  it('closes an MLA web entry without address or date with a full stop', () => {
    expect(reference('mla', 'en', { ...web, url: '', accessed: '' })).toBe(
      "*Storia dell'accademia.* Accademia della Crusca, 2023.",
    );
  });
});

describe('note citations', () => {
  function note(style: string, lang: string, fixture: Source, locator: string, form: NoteForm): string {
    setCitationLanguage(lang);
    return runsToMarkdown(noteCitation(fixture, locator, style, form));
  }

  it.each<[Fixture, string, string]>([
    ['book', 'M. Rossi, A. Bianchi, *Storia della lingua: dalle origini a oggi*, Einaudi, Torino 2020, p. 23.', '23'],
    ['article', 'L. Verdi, «Il lessico dei giuristi», in *Lingua nostra*, 12, 3 (2019), pp. 45–67: p. 23.', '23'],
    [
      'chapter',
      "P. Neri, «Dialetti e scuola», in J. P. Gialli, C. Blu (a cura di), *Lingue d'Italia*, Il Mulino, Bologna 2018, p. 23.",
      '23',
    ],
    ['web', "*Storia dell'accademia*, Accademia della Crusca, https://accademia.it/storia (consultato il 5 marzo 2024).", '23'],
    ['thesis', 'M. Russo, *Le fonti del diritto*, 2021, cap. 2.', 'cap. 2'],
    ['edited', 'G. Ferri (a cura di), *Atlante linguistico*.', ''],
  ])('umanistico full: %s', (fixture, expected, locator) => {
    expect(note('umanistico', 'it', FIXTURES[fixture], locator, 'full')).toBe(expected);
  });

  it.each<[Fixture, string, string]>([
    ['book', 'Mario Rossi and Anna Bianchi, *Storia della lingua: dalle origini a oggi* (Torino: Einaudi, 2020), 23.', '23'],
    ['article', 'Luca Verdi, “Il lessico dei giuristi”, *Lingua nostra* 12, n. 3 (2019): 23.', '23'],
    ['article', 'Luca Verdi, “Il lessico dei giuristi”, *Lingua nostra* 12, n. 3 (2019): 45–67.', ''],
    ['chapter', "Paola Neri, “Dialetti e scuola”, in *Lingue d'Italia* (Bologna: Il Mulino, 2018), 23–25.", '23 - 25'],
    ['web', "“Storia dell'accademia”, Accademia della Crusca, https://accademia.it/storia.", '23'],
    ['thesis', 'Marco Russo, *Le fonti del diritto* (2021), 23.', '23'],
    ['edited', 'Giulia Ferri (edited by), *Atlante linguistico* (n.d.), 23.', '23'],
  ])('chicago full: %s', (fixture, expected, locator) => {
    expect(note('chicago', 'en', FIXTURES[fixture], locator, 'full')).toBe(expected);
  });

  it.each<[string, string, Fixture, string, NoteForm, string]>([
    ['umanistico', 'it', 'book', '23-25', 'short', 'Rossi e Bianchi, *Storia della lingua*, pp. 23–25.'],
    ['umanistico', 'it', 'article', '23', 'short', 'Verdi, «Il lessico dei giuristi», p. 23.'],
    ['umanistico', 'it', 'chapter', '', 'short', 'Neri, «Dialetti e scuola».'],
    ['umanistico', 'it', 'web', '', 'short', "*Storia dell'accademia*."],
    ['umanistico', 'it', 'edited', '4, 7', 'short', 'Ferri, *Atlante linguistico*, pp. 4, 7.'],
    ['chicago', 'en', 'book', '23–25', 'short', 'Rossi and Bianchi, *Storia della lingua*, 23–25.'],
    ['chicago', 'en', 'article', 'cap. 2', 'short', 'Verdi, “Il lessico dei giuristi”, cap. 2.'],
    ['umanistico', 'it', 'book', '24', 'ivi', '*Ivi*, p. 24.'],
    ['umanistico', 'it', 'book', '', 'ivi', '*Ivi*.'],
    ['umanistico', 'it', 'book', '23', 'ibidem', '*Ibidem.*'],
    ['umanistico', 'en', 'book', '24', 'ivi', '*Ibid.*, p. 24.'],
    ['umanistico', 'en', 'book', '', 'ivi', '*Ibid.*'],
    ['umanistico', 'de', 'book', '24-26', 'ivi', '*Ebd.*, S. 24–26.'],
    ['umanistico', 'de', 'book', '24', 'ibidem', '*Ebd.*'],
    ['umanistico', 'zh', 'book', '24', 'ivi', '*同上*, 第 24.'],
    ['umanistico', 'zh', 'article', '24', 'short', 'Verdi, “Il lessico dei giuristi”, 第 24.'],
    ['chicago', 'en', 'book', '24', 'ivi', 'Ibid., 24.'],
    ['chicago', 'en', 'book', '', 'ivi', 'Ibid.'],
    ['chicago', 'it', 'book', '24', 'ibidem', 'Ibid.'],
  ])('%s (%s) %s %s %s', (style, lang, fixture, locator, form, expected) => {
    expect(note(style, lang, FIXTURES[fixture], locator, form)).toBe(expected);
  });

  it('cuts a short author list at four names and a long title head at four words', () => {
    const many = source({
      authors: ['A', 'B', 'C', 'D'].map((f) => person(f)),
      title: 'Una storia lunga della lingua italiana: e altro',
    });
    expect(note('umanistico', 'it', many, '', 'short')).toBe('A et al., *Una storia lunga della*.');
    const three = { ...many, authors: many.authors.slice(0, 3), title: 'Breve storia. Seconda parte' };
    expect(note('umanistico', 'it', three, '', 'short')).toBe('A e B e C, *Breve storia*.');
  });

  it('keeps italic and roman runs apart', () => {
    setCitationLanguage('it');
    expect(noteCitation(book, '23', 'umanistico', 'short')).toEqual([
      { t: 'Rossi e Bianchi, ', i: false },
      { t: 'Storia della lingua', i: true },
      { t: ', p. 23.', i: false },
    ]);
  });
});

describe('author-date citations', () => {
  const three = source({ ...book, authors: [...book.authors, person('Verdi', 'Luca')] });
  const longTitle = source({ title: 'La storia lunga della lingua italiana moderna: un saggio', year: '2010' });

  it.each<[string, string, string, Source, string]>([
    ['apa', 'en', '(Rossi & Bianchi, 2020, p. 23)', book, '23'],
    ['apa', 'en', '(Rossi et al., 2020, pp. 23–25)', three, '23-25'],
    ['apa', 'en', "(Storia dell'accademia, 2023)", web, ''],
    ['apa', 'en', '(Verdi, 2019, cap. 2)', article, 'cap. 2'],
    ['apa', 'en', '(Ferri, n.d.)', edited, ''],
    ['iso690', 'it', '(Rossi e Bianchi, 2020, pp. 23–25)', book, '23-25'],
    ['iso690', 'it', '(La storia lunga della, 2010)', longTitle, ''],
    ['mla', 'en', '(Rossi and Bianchi 23)', book, '23'],
    ['mla', 'en', "(“Storia dell'accademia” 12)", web, '12'],
    ['mla', 'it', "(«Storia dell'accademia»)", web, ''],
  ])('%s (%s): %s', (style, lang, expected, fixture, locator) => {
    setCitationLanguage(lang);
    expect(runsToText(inlineCitation(fixture, locator, style))).toBe(expected);
  });
});

describe('style table', () => {
  it('offers the five styles in order and falls back to umanistico', () => {
    expect(CITATION_STYLES.map((s) => `${s.id}:${s.kind}`)).toEqual([
      'umanistico:note', 'chicago:note', 'apa:author-date', 'mla:author-date', 'iso690:author-date',
    ]);
    expect(citationStyle('nope').id).toBe('umanistico');
    expect([isNoteStyle('chicago'), isNoteStyle('apa'), isNoteStyle('')]).toEqual([true, false, true]);
  });
});

describe('run renderings', () => {
  const runs = [
    { t: 'A & B <x> "q" ', i: false },
    { t: 'Titolo', i: true },
    { t: ' ', i: true },
  ];
  it('renders text, HTML and Markdown', () => {
    expect(runsToText(runs)).toBe('A & B <x> "q" Titolo ');
    expect(runsToHtml(runs)).toBe('A &amp; B &lt;x&gt; &quot;q&quot; <i>Titolo</i><i> </i>');
    expect(runsToMarkdown(runs)).toBe('A & B <x> "q" *Titolo* ');
  });
});

// @vitest-environment jsdom
// The readers against the files reference managers and TeX distributions really ship
// (made by fixtures/make-fixtures.sh), and the small cases that broke earlier readers.
import fs from 'node:fs';
import path from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Source } from '../document/project';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import { parseBibtex, TOO_LARGE_EXPANDED } from './bibtex';
import { readBibliography } from './bibliographyFile';
import { parseCslJson } from './cslJson';

const fixture = (name: string) => fs.readFileSync(path.join(import.meta.dirname, 'fixtures', name), 'utf8');
const texts = (s: Source) => [s.title, s.container, ...[...s.authors, ...s.editors].flatMap((p) => [p.family, p.given])];
const families = (s: Source) => s.authors.map((p) => p.family);

describe('parseBibtex on small cases', () => {
  it('skips comment, string and preamble blocks and expands macros in any case, joined by #', () => {
    const [source] = parseBibtex(`
      @comment{@article{no, title={No}}}
      @preamble{"\\newcommand{\\x}{}"}
      @String{jt = "Journal of " # {Things}}
      @article{a, title = "Uno", journal = JT # " Quarterly", publisher = undefinedWord, year = 1999}`);
    expect([source.title, source.container, source.publisher, source.year]).toEqual(['Uno', 'Journal of Things Quarterly', 'undefinedWord', '1999']);
  });

  it('ends a quoted value only at a quote outside braces', () => {
    const [source] = parseBibtex('@article{k, author = "Helmut J{\\"u}rgensen and {Barnes and Noble} and others", title = "A {"quoted"} word"}');
    expect(source.title).toBe('A "quoted" word');
    expect(source.authors).toEqual([{ family: 'Jürgensen', given: 'Helmut' }, { family: 'Barnes and Noble', given: '' }]);
  });

  it('reads names with commas, ties and particles', () => {
    const [source] = parseBibtex('@book{k, title={T}, author={Knuth, Jr, Donald E. and D.~E. Knuth AND van Gennep, Arnold}}');
    expect(source.authors).toEqual([
      { family: 'Knuth', given: 'Donald E.' },
      { family: 'Knuth', given: 'D. E.' },
      { family: 'van Gennep', given: 'Arnold' },
    ]);
  });

  it('keeps an unterminated quote to the end of its entry and goes on with the next', () => {
    const list = parseBibtex('@misc{a, title={Primo}, note="senza fine}\n@book{b, title={Secondo}}');
    expect(list.map((s) => [s.title, s.note])).toEqual([['Primo', 'senza fine'], ['Secondo', '']]);
  });

  it('maps types, makes a misc with an address a web page and drops entries without title', () => {
    const list = parseBibtex(`
      @inproceedings{a, title={A}, booktitle={Atti}} @phdthesis{b, title={B}, school={Padova}}
      @misc{c, title={C}, url={https://x.org/a--b}} @misc{d, title={D}} @unknown{e, title={E}} @book{f, author={X}}
      @article{g, title={G}, doi={https://doi.org/10.1000/182}, date={2020-05-01}}`);
    expect(list.map((s) => [s.title, s.type])).toEqual([['A', 'article'], ['B', 'thesis'], ['C', 'web'], ['D', 'other'], ['E', 'other'], ['G', 'article']]);
    expect([list[0].container, list[1].institution, list[2].url, list[5].doi, list[5].year]).toEqual(['Atti', 'Padova', 'https://x.org/a--b', '10.1000/182', '2020']);
  });

  it.each([
    ['a brace left open in a field', '@book{a, title = {Uno}, note = {aperta\n@book{b, title = {Due}}', ['@book{a']],
    ['an entry without its closing brace', '@book{a, title = {Uno}\n  @book{b, title = {Due}}', ['@book{a']],
    ['the last entry left open', '@book{a, title = {Uno}}\n@book{b, title = {Due}', ['@book{b']],
  ])('ends %s at the next entry and reports it', (_case, bib, open) => {
    const reported: string[] = [];
    expect(parseBibtex(bib, (name) => reported.push(name)).map((s) => s.title)).toEqual(['Uno', 'Due']);
    expect(reported).toEqual(open);
  });

  it('keeps a comment whole, entries and all, and reports nothing of closed entries', () => {
    const reported: string[] = [];
    const list = parseBibtex('@comment{\n@book{vecchio, title = {Vecchio}}\n}\n@book{a, title = {Uno}}\n', (name) => reported.push(name));
    expect([list.map((s) => s.title), reported]).toEqual([['Uno'], []]);
  });

  it('reads a bare value up to a comma, a line break or the closing brace', () => {
    const [source] = parseBibtex('@book{a, title = {T}, publisher = Casa Editrice, address = New York\n year = 1999 }');
    expect([source.publisher, source.place, source.year]).toEqual(['Casa Editrice', 'New York', '1999']);
  });

  it('yields nothing from garbage', () => {
    expect(parseBibtex('{{{ @@ }} ="" @book{')).toEqual([]);
  });
});

describe('parseBibtex on real files', () => {
  const files = ['xampl.bib', 'biblatex-examples.bib', 'tugboat-excerpt.bib'];

  it.each(files)('%s leaves no backslash, brace or macro name in titles, containers and names, and no entry open', (file) => {
    const open: string[] = [];
    const list = parseBibtex(fixture(file), (name) => open.push(name));
    expect(open).toEqual([]);
    expect(list.length).toBeGreaterThan(30);
    for (const source of list) {
      for (const text of texts(source)) expect(text, source.title).not.toMatch(/[\\{}]|j-TUGboat/);
    }
  });

  it('reads xampl: the joined STOC title, types and years', () => {
    const list = parseBibtex(fixture('xampl.bib'));
    const stoc = list.find((s) => s.title === 'On Notions of Information Transfer in VLSI Circuits' && s.year === '1983')!;
    expect(stoc.container).toBe('Proc. Fifteenth Annual ACM Symposium on the Theory of Computing');
    expect(list.find((s) => s.title === 'Mastering Thesis Writing')).toMatchObject({ type: 'thesis', year: '1988', authors: [{ family: 'Masterly', given: 'Édouard' }] });
    expect(list.find((s) => s.title === 'Handing out random pamphlets in airports')).toMatchObject({ type: 'other', year: '1984' });
    expect(new Set(list.map((s) => s.type))).toEqual(new Set(['article', 'book', 'chapter', 'report', 'thesis', 'other']));
  });

  it('reads accented names of tugboat and biblatex-examples', () => {
    const names = [...parseBibtex(fixture('tugboat-excerpt.bib')), ...parseBibtex(fixture('biblatex-examples.bib'))].flatMap((s) =>
      [...s.authors, ...s.editors].flatMap((p) => [p.family, p.given]),
    );
    for (const name of ['Jürgensen', 'Özkal', 'Çetinkaya', 'Aksın', 'Bronisław']) expect(names).toContain(name);
    const tugboat = parseBibtex(fixture('tugboat-excerpt.bib'));
    expect(new Set(tugboat.map((s) => s.container))).toEqual(new Set(['TUGboat']));
  });

  it('agrees with the CSL-JSON that pandoc makes of the same file, but for known differences', () => {
    const bib = fixture('biblatex-examples.bib');
    const strings = [...bib.matchAll(/^@string\{.*\}$/gim)].map((m) => m[0]).join('\n');
    const cslItems = JSON.parse(fixture('biblatex-examples.json')) as { id: string }[];
    // Pandoc writes titles in sentence case with typographic quotes.
    const title = (text: string) => text.toLowerCase().replace(/’/g, "'").replace(/[“”"]/g, '');
    const known: Record<string, string> = {
      // pandoc resolves crossref and takes the year of the parent entry
      'westfahl:space': 'year',
      // pandoc takes the title of the whole multi-volume work (maintitle) or of the series
      coleridge: 'title', 'knuth:ct:a': 'title', 'knuth:ct:b': 'title', 'knuth:ct:c': 'title', 'knuth:ct:d': 'title',
      'knuth:ct:e': 'title', 'nietzsche:ksa1': 'title', jcg: 'title',
      // pandoc moves "van", "von", "de" out of the family name into a particle
      vangennep: 'family', 'vangennep:trans': 'family', 'vangennep:related': 'family', brandt: 'family', geer: 'family',
    };
    const differences: Record<string, string> = {};
    for (const chunk of bib.split(/^(?=@)/m).filter((c) => /^@(?!string)/i.test(c))) {
      const key = /^@\w+\{([^,]+),/.exec(chunk)![1];
      const [fromBib] = parseBibtex(`${strings}\n${chunk}`);
      const [fromCsl] = parseCslJson(JSON.stringify(cslItems.filter((item) => item.id === key)));
      expect(Boolean(fromBib), key).toBe(Boolean(fromCsl));
      if (!fromBib || !fromCsl) continue;
      if (title(fromBib.title) !== title(fromCsl.title)) differences[key] = 'title';
      else if (fromBib.year !== fromCsl.year) differences[key] = 'year';
      else if (families(fromBib)[0] !== families(fromCsl)[0]) differences[key] = 'family';
    }
    expect(differences).toEqual(known);
  });
});

describe('parseCslJson', () => {
  it('reads lists and objects with items, dates as far as they go, and titles without markup', () => {
    const list = parseCslJson(JSON.stringify({
      items: [
        { type: 'article-journal', title: '<i>De Anima</i> &amp; <span style="font-variant:small-caps;">CO<sub>2</sub></span>',
          'container-title': 'Riv<i>ista</i>', issued: { 'date-parts': [[2019, 3, 5]] }, author: [{ family: 'Rossi', given: 'Anna' }, { literal: 'ISTAT' }],
          DOI: 'doi:10.1000/182', volume: 12, accessed: { 'date-parts': [['2024', '1', 'x']] } },
        { type: 'thesis', title: 'Tesi', publisher: 'Università di Pisa', issued: { 'date-parts': [['2020', 'estate']] } },
        { type: 'webpage', title: 'Pagina', issued: { raw: '2018 circa' } },
        42, 'testo', null, { title: '' }, { type: 'strano', title: 'Altro' },
      ],
    }));
    expect(list.map((s) => [s.type, s.title, s.year])).toEqual([
      ['article', 'De Anima & CO2', '2019'], ['thesis', 'Tesi', '2020'], ['web', 'Pagina', '2018'], ['other', 'Altro', ''],
    ]);
    expect(list[0]).toMatchObject({ container: 'Rivista', doi: '10.1000/182', volume: '12', accessed: '2024-01', authors: [{ family: 'Rossi', given: 'Anna' }, { family: 'ISTAT', given: '' }] });
    expect(list[1].institution).toBe('Università di Pisa');
    expect(parseCslJson('{"no": 1}')).toEqual([]);
    expect(() => parseCslJson('non json')).toThrow();
  });
});

describe('importing a bibliography into the thesis', () => {
  beforeEach(() => useAppStore.getState().load(createProject(), null));

  it('adds a file once, keeping distinct works that share a title', () => {
    const list = parseBibtex(fixture('tugboat-excerpt.bib'));
    const reports = list.filter((s) => s.title === "Chairman's report" && s.year === '1981');
    expect(reports).toHaveLength(2);
    expect(useAppStore.getState().addSources(list)).toBe(list.length);
    expect(useAppStore.getState().addSources(parseBibtex(fixture('tugboat-excerpt.bib')))).toBe(0);
    expect(useAppStore.getState().project!.sources.filter((s) => s.title === "Chairman's report")).toHaveLength(2);
  });

  it('adds nothing to a frozen thesis', () => {
    useAppStore.getState().load({ ...createProject(), frozen: { at: 1, salt: 's'.repeat(32), pinHash: 'h'.repeat(64) } }, null);
    expect(useAppStore.getState().addSources(parseBibtex(fixture('xampl.bib')))).toBe(0);
  });

  it('refuses files that are not UTF-8 or not JSON', () => {
    expect(() => readBibliography('latin1.bib', new Uint8Array([0x40, 0x62, 0x6f, 0x6f, 0x6b, 0x7b, 0xe8]))).toThrow('il file non è in UTF-8');
    expect(() => readBibliography('export.JSON', new TextEncoder().encode('@book{a, title={A}}'))).toThrow();
    expect(readBibliography('x.bib', new TextEncoder().encode('@book{a, title={A}}')).sources).toHaveLength(1);
  });

  it('refuses a chain of macros that doubles past the bound, with its reason', () => {
    const doubling = (steps: number) =>
      ['@string{m0 = "abcdefgh"}', ...Array.from({ length: steps }, (_, i) => `@string{m${i + 1} = m${i} # m${i}}`), `@book{k, title = m${steps}}`].join('\n');
    expect(() => readBibliography('bomba.bib', new TextEncoder().encode(doubling(40)))).toThrow(TOO_LARGE_EXPANDED);
    // A chain that stays within it still expands in full.
    expect(parseBibtex(doubling(10))[0].title).toHaveLength(8 * 2 ** 10);
  });
});

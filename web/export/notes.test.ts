import { describe, expect, it } from 'vitest';
import type { CitationStyleId, DocNode, Project, Source } from '../document/project';
import { createProject } from '../document/newProject';
import { normalizeProject } from '../document/normalizeProject';
import { emptySource } from './sources';
import { buildBibliography, buildNotesIndex, countNotes, type NoteCounts } from './notes';
import { runsToMarkdown, runsToText } from './runs';

const cite = (id: string, sourceId: string, locator = ''): DocNode => ({
  type: 'cite',
  attrs: { id, sourceId, locator },
});
const footnote = (id: string, text: string): DocNode => ({ type: 'footnote', attrs: { id, text } });
const paragraph = (...content: DocNode[]): DocNode => ({ type: 'paragraph', content });
const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });

const eco: Source = {
  ...emptySource(),
  id: 'eco',
  authors: [{ family: 'Eco', given: 'Umberto' }],
  title: 'Come si fa una tesi di laurea',
  publisher: 'Bompiani',
  place: 'Milano',
  year: '1977',
};
const erard: Source = { ...eco, id: 'erard', authors: [{ family: 'Érard', given: 'Anne' }], title: 'Lettres', year: '' };
const anonymous: Source = { ...emptySource(), id: 'anon', title: 'Dizionario', year: '2001' };

function thesis(meta: Partial<Project['meta']>, chapters: DocNode[], sources = [eco, erard, anonymous]): Project {
  const project = createProject(meta);
  return {
    ...project,
    sources,
    chapters: chapters.map((content, n) => ({ id: `ch${n + 1}`, title: `C${n + 1}`, numbered: true, content })),
  };
}

// What a chapter's notes read, number by number.
function notesOf(project: Project, chapterId: string): string[] {
  const entries = buildNotesIndex(project).byChapter.get(chapterId) ?? [];
  return entries.map((entry) => `${entry.number} ${runsToMarkdown(entry.text)}`);
}

describe('notes index', () => {
  it('reads a repaired project whose documents held broken nodes', () => {
    const text = (t: string) => ({ type: 'text', text: t });
    const project = normalizeProject({
      version: 1, id: 'p1',
      chapters: [
        { id: 'c1', content: { type: 'doc', content: [null, { type: 'paragraph', content: [text('uno'), 7, { text: 'x' }] }] } },
        { id: 'c2', content: { type: 'doc', content: [{ type: 'paragraph', content: { type: 'text' } }, { type: 'heading', content: [text('due')] }] } },
      ],
    });
    expect(buildNotesIndex(project).numbers.size).toBe(0);
  });

  const chapters = [
    doc(
      paragraph(cite('c1', 'eco', '23'), cite('c2', 'eco', '23'), cite('c3', 'eco'), cite('c4', 'eco', '25')),
      paragraph(footnote('f1', 'Eine Anmerkung.'), cite('c5', 'eco', '25'), cite('c6', 'erard', '4-6')),
    ),
    doc(paragraph(cite('c7', 'eco', '3'), cite('c8', 'eco', '3'))),
    doc(paragraph()),
  ];

  it('restarts per chapter; Ivi and Ibidem never reach across a chapter or a footnote', () => {
    const german = thesis({ languages: { primary: 'de', secondary: [] }, notesRestart: 'chapter' }, chapters);
    expect(notesOf(german, 'ch1')).toEqual([
      '1 U. Eco, *Come si fa una tesi di laurea*, Bompiani, Milano 1977, S. 23.',
      '2 *Ebd.*',
      '3 *Ebd.*',
      '4 *Ebd.*, S. 25.',
      '5 Eine Anmerkung.',
      '6 Eco, *Come si fa una*, S. 25.',
      '7 A. Érard, *Lettres*, Bompiani, Milano, S. 4–6.',
    ]);
    expect(notesOf(german, 'ch2')).toEqual(['1 Eco, *Come si fa una*, S. 3.', '2 *Ebd.*']);
    expect(buildNotesIndex(german).byChapter.get('ch3')).toEqual([]);
  });

  it('counts on across chapters when numbering is continuous', () => {
    const index = buildNotesIndex(thesis({ notesRestart: 'continuous' }, chapters));
    expect(index.numbers.get('c7')).toBe(8);
    expect(index.numbers.get('c8')).toBe(9);
    expect(runsToText(index.byChapter.get('ch1')![3].text)).toBe('Ivi, p. 25.');
    expect(index.citeCount).toEqual(new Map([['eco', 7], ['erard', 1]]));
    expect(index.noteStyle).toBe(true);
  });

  it('follows the document language of a per-language copy', () => {
    const copy = thesis({ docLang: 'en-GB', citationStyle: 'chicago' }, [doc(paragraph(cite('a', 'eco', '2'), cite('b', 'eco', '3')))]);
    expect(notesOf(copy, 'ch1')).toEqual([
      '1 Umberto Eco, *Come si fa una tesi di laurea* (Milano: Bompiani, 1977), 2.',
      '2 Ibid., 3.',
    ]);
  });

  it('numbers a citation of a deleted source without breaking an Ibidem run', () => {
    const project = thesis({}, [
      doc(paragraph(cite('a', 'eco', '1'), cite('b', 'gone', '2'), cite('c', 'eco', '1'), cite('d', null as never))),
    ]);
    const index = buildNotesIndex(project);
    expect(notesOf(project, 'ch1')).toEqual([
      '1 U. Eco, *Come si fa una tesi di laurea*, Bompiani, Milano 1977, p. 1.',
      '2 [fonte eliminata]',
      '3 *Ibidem.*',
      '4 [fonte eliminata]',
    ]);
    expect([...index.cited]).toEqual(['eco']);
    expect(index.citeCount.has('gone')).toBe(false);
  });

  it('keeps author-date citations inline and still numbers footnotes', () => {
    const project = thesis({ citationStyle: 'apa' }, [
      doc(
        paragraph(cite('a', 'eco', '23'), footnote('f', 'Nota'), cite('b', 'gone')),
        { type: 'bulletList', content: [{ type: 'listItem', content: [paragraph(footnote('g', ''), cite('c', 'anon'))] }] },
        paragraph(footnote('', 'senza id'), { type: 'cite', attrs: { sourceId: 'eco' } }),
      ),
    ]);
    const index = buildNotesIndex(project);
    expect(index.noteStyle).toBe(false);
    expect([...index.numbers]).toEqual([['f', 1], ['g', 2]]);
    expect(index.byChapter.get('ch1')!.map((e) => runsToText(e.text))).toEqual(['Nota', '']);
    expect(new Map([...index.inline].map(([id, runs]) => [id, runsToText(runs)]))).toEqual(
      new Map([
        ['a', '(Eco, 1977, p. 23)'],
        ['b', '[fonte eliminata]'],
        ['c', '(Dizionario, 2001)'],
      ]),
    );
  });
});

describe('note counts', () => {
  // Ids repeat, a source is gone, a note holds a citation: the counts must be those of the index.
  const chapters = [
    doc(paragraph(cite('a', 'eco', '1'), cite('a', 'eco', '2'), cite('b', 'gone'), footnote('f', 'Nota'))),
    doc(paragraph({ type: 'footnote', attrs: { id: 'g', text: '' }, content: [cite('c', 'anon')] }, footnote('', 'senza id'))),
  ];
  it.each<[string, CitationStyleId, NoteCounts]>([
    ['a note style', 'chicago', { footnotes: 2, citations: 4, citedSources: 2 }],
    ['an author-date style', 'apa', { footnotes: 2, citations: 3, citedSources: 2 }],
  ])('counts what the index lists in %s', (_, citationStyle, expected) => {
    const project = thesis({ citationStyle }, chapters);
    const index = buildNotesIndex(project);
    const entries = [...index.byChapter.values()].flat();
    expect(countNotes(project)).toEqual(expected);
    expect({
      footnotes: entries.filter((entry) => entry.kind === 'footnote').length,
      citations: entries.filter((entry) => entry.kind === 'cite').length + index.inline.size,
      citedSources: index.cited.size,
    }).toEqual(expected);
  });
});

describe('bibliography', () => {
  const chapters = [doc(paragraph(cite('a', 'anon'), cite('b', 'eco'), cite('c', 'gone')))];

  it('lists the cited sources, sorted with Italian collation, in the project style', () => {
    const project = thesis({ citationStyle: 'apa' }, chapters);
    const entries = buildBibliography(project, buildNotesIndex(project));
    expect(entries.map((e) => e.source.id)).toEqual(['anon', 'eco']);
    expect(runsToMarkdown(entries[0].text)).toBe('(2001). *Dizionario*.');
  });

  it('lists every source in "all" mode; an accented name sorts with its letter', () => {
    const project = thesis({ bibliographyMode: 'all', docLang: 'en' }, chapters);
    const entries = buildBibliography(project, buildNotesIndex(project));
    expect(entries.map((e) => e.source.id)).toEqual(['anon', 'eco', 'erard']);
    expect(runsToMarkdown(entries[2].text)).toBe('Érard, Anne, *Lettres*, Bompiani, Milano.');
  });
});

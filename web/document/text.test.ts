import { describe, expect, it } from 'vitest';
import type { Chapter, DocNode } from './project';
import { buildOutline, chapterStats, countWords, docText, listCrossReferences, wordsPerPage } from './text';

const p = (...content: DocNode[]): DocNode => ({ type: 'paragraph', content });
const txt = (text: string): DocNode => ({ type: 'text', text });
const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });
const chapter = (id: string, numbered: boolean, ...content: DocNode[]): Chapter => ({
  id, title: `T ${id}`, numbered, content: doc(...content),
});
const heading = (level: number | undefined, id: string | undefined, text: string): DocNode => ({
  type: 'heading', attrs: { ...(level ? { level } : {}), ...(id ? { id } : {}) }, content: [txt(text)],
});

describe('countWords', () => {
  it.each([
    ['l’università è bella', 3],
    ['e-mail 2024', 2],
    ['日本語のテキスト', 8],
    ['Tokyo 東京', 3],
    ['', 0],
    ['  -- ... !!', 0],
    ["don't stop", 2],
    ['Привет, мир', 2],
    ['cafe\u0301 noir', 2],
    ['中文abc def', 4],
  ])('%j has %i words', (text, words) => {
    expect(countWords(text)).toBe(words);
  });
});

describe('docText', () => {
  it('turns footnotes into one space and joins list items by lines', () => {
    expect(docText(p(txt('a'), { type: 'footnote', attrs: { text: 'ignored' } }, txt('b')))).toBe('a b');
    const list: DocNode = {
      type: 'bulletList',
      content: [{ type: 'listItem', content: [p(txt('x'))] }, { type: 'listItem', content: [p(txt('y'))] }],
    };
    expect(docText(list)).toBe('x\ny');
  });

  it('reads a figure through its caption only', () => {
    expect(countWords(docText({ type: 'figure', attrs: { caption: null } }))).toBe(0);
    expect(countWords(docText({ type: 'figure', attrs: { caption: 'Una mappa' } }))).toBe(2);
  });
});

describe('page estimate', () => {
  it.each([
    [12, 1.5, 330],
    [14, 2, 182],
    [24, 3, 120],
  ])('wordsPerPage(%d, %d) = %d', (size, spacing, words) => {
    expect(wordsPerPage(size, spacing)).toBe(words);
  });

  it('counts text, figures and attached pages', () => {
    const empty: Chapter = { id: 'c', title: '', numbered: true, content: doc(p()) };
    expect(chapterStats(empty, 330).pages).toBe(1);
    const long = { ...empty, content: doc(p(txt(Array(331).fill('w').join(' ')))) };
    expect(chapterStats(long, 330)).toMatchObject({ words: 331, pages: 2 });
    const attached = { ...long, content: doc(...long.content.content!, { type: 'pdfPage' }, { type: 'pdfPage' }) };
    expect(chapterStats(attached, 330).pages).toBe(4);
  });
});

describe('buildOutline', () => {
  const sections = [
    heading(2, 'h1', 'Uno'),
    heading(undefined, 'h2', 'Due'),
    heading(3, 'h3', 'Due uno'),
    { type: 'figure', attrs: { id: 'f1', caption: 'Mappa' } },
    { type: 'figure', attrs: { caption: 'senza id' } },
    { type: 'figure', attrs: { id: 'f3', plain: true } },
    { type: 'figure', attrs: { id: 'f4' } },
  ];

  it('numbers sections and figures within numbered and unnumbered chapters', () => {
    const chapters = [
      chapter('a', true), chapter('b', false, ...sections), chapter('c', true), chapter('d', true, ...sections),
    ];
    // ids must be unique across the thesis for the map; the unnumbered copy uses other ids
    chapters[1] = { ...chapters[1], content: JSON.parse(JSON.stringify(chapters[1].content).replace(/"(h\d|f\d)"/g, '"u$1"')) };
    const outline = buildOutline(chapters, 'it');
    expect(outline.chapterNumber).toEqual({ a: '1', b: '', c: '2', d: '3' });
    expect(outline.targets.uh2.number).toBe('2');
    expect(outline.targets.uh3.number).toBe('2.1');
    expect(outline.targets.h2).toMatchObject({ number: '3.2', label: '§ 3.2', level: 2 });
    expect(outline.targets.h3.number).toBe('3.2.1');
    expect(outline.targets.f1).toMatchObject({ number: '3.1', label: 'Fig. 3.1', title: 'Mappa' });
    expect(outline.targets.f3).toBeUndefined();
    expect(outline.targets.f4).toMatchObject({ number: '3.3', title: 'Figura' });
    expect(outline.targets.b.label).toBe('«T b»');
    expect(outline.targets.d.label).toBe('Capitolo 3');
  });

  it('counts a heading without id but does not list it', () => {
    const outline = buildOutline([chapter('a', true, heading(2, undefined, 'x'), heading(2, 'h', 'y'))]);
    expect(outline.targets.h.number).toBe('1.2');
    expect(outline.list.map((t) => t.id)).toEqual(['a', 'h']);
  });

  it('labels chapters in the document language and lists anchors', () => {
    const anchor: DocNode = p(txt('qui'), { type: 'anchor', attrs: { id: 'an' } });
    const outline = buildOutline([chapter('a', true, anchor)], 'ja');
    expect(outline.targets.a.label).toBe('第1章');
    expect(outline.targets.an).toMatchObject({ kind: 'anchor', label: '«Segnalibro»', level: 4 });
  });
});

describe('listCrossReferences', () => {
  it('lists xrefs of paragraphs and headings with their context', () => {
    const long = 'x'.repeat(120);
    const chapters = [
      chapter('a', true, p(txt(long), { type: 'xref', attrs: { target: 'h' } }), heading(2, 'h', 'Titolo'), p({ type: 'xref', attrs: {} })),
    ];
    expect(listCrossReferences(chapters)).toEqual([{ fromChapterId: 'a', targetId: 'h', context: long.slice(0, 90) }]);
  });
});

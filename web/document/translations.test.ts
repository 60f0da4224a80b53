import { describe, expect, it } from 'vitest';
import type { Chapter, DocNode } from './project';
import {
  blockHash, canonicalJson, chapterTranslationStats, fnv1aHash, projectInLanguage, translatedChapterContent, translationPercent,
} from './translations';
import { createProject } from './newProject';

const para = (text: string, attrs: Record<string, unknown> = {}): DocNode => ({
  type: 'paragraph', attrs, content: [{ type: 'text', text }],
});

describe('hashes', () => {
  it.each([
    ['', (0x811c9dc5).toString(36)],
    ['a', (0xe40c292c).toString(36)],
    ['foobar', (0xbf9cf968).toString(36)],
  ])('fnv1aHash(%j) is the 32-bit FNV-1a value', (text, expected) => {
    expect(fnv1aHash(text)).toBe(expected);
  });

  it('writes objects with sorted keys at every level', () => {
    expect(canonicalJson({ b: [{ d: 1, c: null }], a: 'x', u: undefined })).toBe('{"a":"x","b":[{"c":null,"d":1}]}');
  });

  it('identifies a block by its content, not its id or view marks', () => {
    const hash = blockHash(para('testo', { id: 'aaaaaaaaaa' }));
    expect(blockHash(para('testo', { id: 'bbbbbbbbbb', srcBlock: 'x', pending: true, textAlign: null }))).toBe(hash);
    expect(blockHash(para('testo!', { id: 'aaaaaaaaaa' }))).not.toBe(hash);
  });
});

describe('translated chapter', () => {
  const source = [para('uno', { id: 'b1' }), para('due', { id: 'b2' })];
  const chapter: Chapter = {
    id: 'c', title: 'Titolo', numbered: true, content: { type: 'doc', content: source },
    translations: {
      en: {
        title: 'Title', titleHash: '', titleManual: false,
        blocks: { b1: { nodes: [para('one', { id: 'b1' })], hash: 'stale', manual: true, engine: 'manuale', at: 0 } },
      },
    },
  };

  it('marks the view and leaves export copies clean', () => {
    const view = translatedChapterContent(chapter, 'en', true).content!;
    expect(view.map((n) => n.attrs)).toEqual([{ id: 'b1', srcBlock: 'b1', outdated: true }, { id: 'b2', srcBlock: 'b2', pending: true }]);
    const plain = translatedChapterContent(chapter, 'en', false).content!;
    expect(plain).toEqual([para('one', { id: 'b1' }), source[1]]);
    expect(translatedChapterContent({ ...chapter, content: { type: 'doc' } }, 'en', false).content).toEqual([{ type: 'paragraph' }]);
  });

  it('reads the project in a secondary language', () => {
    const project = {
      ...createProject({ title: 'Tesi', languages: { primary: 'it', secondary: ['en'] } }),
      chapters: [chapter],
      metaTranslations: { en: { title: { text: 'Thesis', hash: '', manual: false }, subtitle: { text: '', hash: '', manual: false } } },
    };
    const english = projectInLanguage(project, 'en');
    expect(english.meta).toMatchObject({ docLang: 'en', title: 'Thesis', subtitle: '' });
    expect(english.chapters[0].title).toBe('Title');
    expect(projectInLanguage(project, 'it').chapters).toBe(project.chapters);
  });
});

describe('translation progress', () => {
  const para = (id: string | null, text: string): DocNode => ({ type: 'paragraph', attrs: id ? { id } : {}, content: [{ type: 'text', text }] });
  const blocks = [para('a', 'uno'), para('b', 'due'), para('c', 'tre'), para('d', 'quattro'), para('e', 'cinque'), para(null, 'sei')];
  const translated = (block: DocNode, manual: boolean, stale = false) => ({
    nodes: [{ type: 'paragraph', content: [{ type: 'text', text: 'x' }] }],
    hash: stale ? 'stale' : blockHash(block),
    manual,
  });
  const chapter = (title: string, titleTranslation?: { title: string; titleHash: string; titleManual: boolean }): Chapter => ({
    id: 'ch', title, content: { type: 'doc', content: blocks },
    translations: {
      en: {
        title: '', titleHash: '', titleManual: false, ...titleTranslation,
        // a: ok, b: outdated automatic, c: manual, d: manual and outdated, e and the block without id: missing
        blocks: { a: translated(blocks[0], false), b: translated(blocks[1], false, true), c: translated(blocks[2], true), d: translated(blocks[3], true, true) },
      },
    },
  } as unknown as Chapter);

  it.each([
    ['blank title', '  ', undefined, 0],
    ['untranslated title', 'Titolo', undefined, 1],
    ['current automatic title', 'Titolo', { title: 'Title', titleHash: fnv1aHash('Titolo'), titleManual: false }, 0],
    ['stale automatic title', 'Titolo', { title: 'Title', titleHash: 'old', titleManual: false }, 1],
    ['stale manual title', 'Titolo', { title: 'Title', titleHash: 'old', titleManual: true }, 0],
  ])('counts every block state, with a %s', (_, title, titleTranslation, titlePending) => {
    expect(chapterTranslationStats(chapter(title, titleTranslation), 'en')).toEqual({
      total: 6, done: 3, manual: 2, outdated: 1, pending: 3 + titlePending,
    });
  });

  it('gives the primary language, and a thesis without blocks, a full percentage', () => {
    const project = createProject({ title: 'T' });
    const thesis = { ...project, meta: { ...project.meta, languages: { primary: 'it', secondary: ['en'] } }, chapters: [chapter('T')] };
    expect(translationPercent(thesis, 'it')).toBe(100);
    expect(translationPercent(thesis, 'en')).toBe(50);
    expect(translationPercent({ ...thesis, chapters: [] }, 'en')).toBe(100);
  });
});

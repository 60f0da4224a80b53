import { describe, expect, it } from 'vitest';
import type { Chapter, DocNode } from './project';
import {
  blockHash, blockState, blocksToTranslate, canonicalJson, chapterTranslationStats, donePercent, ensureBlockIds, fnv1aHash, projectInLanguage,
  staleMetaFields, translatedChapterContent, translationPercent,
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

  it('counts each block state of a language once', () => {
    const blocks = [para('ok', { id: 'ok' }), para('auto vecchio', { id: 'old' }), para('a mano', { id: 'man' }),
      para('a mano vecchio', { id: 'mold' }), para('mancante', { id: 'miss' }), para('senza id')];
    const stored = (block: DocNode, hash: string, manual: boolean) => ({ nodes: [block], hash, manual, engine: 'x', at: 0 });
    const counted = (title: Chapter['translations']) => chapterTranslationStats({
      id: 'c', title: 'Titolo', numbered: true, content: { type: 'doc', content: blocks }, translations: title,
    }, 'en');
    const blockStates = {
      ok: stored(blocks[0], blockHash(blocks[0]), false),
      old: stored(blocks[1], 'stale', false),
      man: stored(blocks[2], blockHash(blocks[2]), true),
      mold: stored(blocks[3], 'stale', true),
    };
    const withTitle = (titleHash: string, titleManual: boolean) => ({ en: { title: 'Title', titleHash, titleManual, blocks: blockStates } });
    expect(counted(withTitle(fnv1aHash('Titolo'), false))).toEqual({ total: 6, done: 3, manual: 2, outdated: 1, pending: 3 });
    // A title translated automatically from an older title is pending again; a hand-made one is not.
    expect(counted(withTitle('stale', false)).pending).toBe(4);
    expect(counted(withTitle('stale', true)).pending).toBe(3);
    expect(counted(undefined)).toEqual({ total: 6, done: 0, manual: 0, outdated: 0, pending: 7 });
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

describe('block states and the work left', () => {
  const source = para('testo', { id: 'b1' });
  const stored = (hash: string, manual: boolean) => ({ nodes: [para('text')], hash, manual, engine: 'x', at: 0 });

  it.each([
    ['no translation', undefined, 'missing'],
    ['a current automatic one', stored(blockHash(source), false), 'ok'],
    ['a stale automatic one', stored('stale', false), 'outdated-auto'],
    ['a current manual one', stored(blockHash(source), true), 'manual'],
    ['a stale manual one', stored('stale', true), 'manual-outdated'],
  ])('a block with %s is %s', (_, translation, state) => {
    expect(blockState(source, translation)).toBe(state);
  });

  it('a block whose id or view marks changed keeps its state', () => {
    expect(blockState(para('testo', { id: 'b9', srcBlock: 'b1', outdated: true }), stored(blockHash(source), false))).toBe('ok');
  });

  it('lists the blocks with an id that are missing or stale automatic ones, in order', () => {
    const blocks = [para('uno', { id: 'a' }), para('due', { id: 'b' }), para('tre'), para('quattro', { id: 'd' }), para('cinque', { id: 'e' })];
    const chapter: Chapter = {
      id: 'c', title: '', numbered: true, content: { type: 'doc', content: blocks },
      translations: { en: { title: '', titleHash: '', titleManual: false, blocks: {
        a: stored(blockHash(blocks[0]), false), b: stored('stale', false), e: stored('stale', true),
      } } },
    };
    expect(blocksToTranslate(chapter, 'en')).toEqual([blocks[1], blocks[3]]);
    expect(blocksToTranslate(chapter, 'de')).toEqual([blocks[0], blocks[1], blocks[3], blocks[4]]);
  });

  it('gives ids only to the blocks without one', () => {
    const content = { type: 'doc', content: [para('uno', { id: 'keep000001' }), para('due'), para('tre', { id: '' })] };
    const { content: given, changed } = ensureBlockIds(content);
    expect(changed).toBe(true);
    const ids = given.content!.map((block) => block.attrs?.id as string);
    expect(ids[0]).toBe('keep000001');
    expect(ids.slice(1).every((id) => /^[\w-]{10}$/.test(id))).toBe(true);
    expect(new Set(ids).size).toBe(3);
    expect(given.content![1].content).toBe(content.content[1].content);
    const again = ensureBlockIds(given);
    expect(again).toEqual({ content: given, changed: false });
    expect(again.content).toBe(given);
  });

  it('lists the thesis fields whose translation is missing or stale, manual ones never', () => {
    const project = createProject({ title: 'Tesi', languages: { primary: 'it', secondary: ['en'] } });
    const meta = {
      ...project.meta, title: 'Tesi', subtitle: '  ', thesisType: '', degree: 'Storia', department: 'Lettere', dedication: 'A te',
      acknowledgements: 'Grazie', bibliographyTitle: 'Bibliografia',
    };
    const current = (text: string) => ({ text: 'x', hash: fnv1aHash(text), manual: false });
    const thesis = {
      ...project, meta,
      metaTranslations: { en: {
        title: current('Tesi'), degree: { text: 'x', hash: 'old', manual: false }, department: { text: 'x', hash: 'old', manual: true }, dedication: current('A te'),
      } },
    };
    expect(staleMetaFields(thesis, 'en')).toEqual(['degree', 'acknowledgements', 'bibliographyTitle']);
  });

  it.each([
    [0, 0, 100],
    [999, 1000, 99],
    [1, 1000, 0],
    [1, 3, 33],
    [2, 3, 67],
    [5, 5, 100],
  ])('%i done of %i reads %i %%', (done, total, percent) => {
    expect(donePercent(done, total)).toBe(percent);
  });
});

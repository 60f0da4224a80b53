import { describe, expect, it } from 'vitest';
import { academicYearOf, createProject, emptyStats, newId } from './newProject';
import { normalizeProject, readProject } from './normalizeProject';
import { addToStats, hourKey } from './writingStats';
import { buildOutline } from './text';

const base = (extra: Record<string, unknown> = {}) => ({
  version: 1,
  id: 'p1',
  chapters: [{ id: 'c1', title: 'Uno', numbered: false, content: { type: 'doc', content: [{ type: 'paragraph' }] } }],
  ...extra,
});

describe('normalizeProject', () => {
  it('completes a partial meta key by key', () => {
    const { meta } = normalizeProject(base({ meta: { title: 'X', languages: { secondary: ['en'] } } }));
    expect(meta).toMatchObject({ title: 'X', thesisType: 'Tesi di laurea magistrale', bibliographyTitle: 'Bibliografia', wordGoal: 30000 });
    expect(meta.languages).toEqual({ primary: 'it', secondary: ['en'] });
    expect(meta.translation).toEqual({ auto: true, engine: 'auto', reviser: 'off', combine: false });
  });

  it('completes chapters and statistics', () => {
    const project = normalizeProject(
      base({ chapters: [{ id: 'c1', title: 'Uno' }], stats: { buckets: { '2025-11-03T09': { s: 1, a: 2, r: 3 } } } }),
    );
    expect(project.chapters[0]).toMatchObject({ numbered: true, content: { type: 'doc', content: [{ type: 'paragraph' }] } });
    expect(project.stats.buckets['2025-11-03T09']).toEqual({ s: 1, a: 2, r: 3 });
    expect(project.stats).toMatchObject({ daily: {}, byLang: {}, exports: [], freezeLog: [], finalAt: null });
    expect(project).toMatchObject({ notes: [], sources: [], frozen: null, reviewLog: [], metaTranslations: {} });
  });

  it.each([
    ['no chapter list', { chapters: undefined }],
    ['an empty chapter list', { chapters: [] }],
    ['only chapters without text', { chapters: [null, 7, ''] }],
  ])('gives a thesis with %s one empty chapter', (_, damage) => {
    const { chapters } = normalizeProject({ ...base(), ...damage });
    expect(chapters).toHaveLength(1);
    expect(chapters[0]).toMatchObject({ title: 'Nuovo capitolo', numbered: true, content: { type: 'doc' } });
    expect(chapters[0].id).toMatch(/^[\w-]{10}$/);
  });

  it('keeps every text of damaged chapters, and says they were mended', () => {
    const paragraphs = (...lines: string[]) => ({
      type: 'doc',
      content: lines.map((line) => ({ type: 'paragraph', content: [{ type: 'text', text: line }] })),
    });
    const { project, repaired } = readProject({
      ...base(),
      chapters: [1, 'x', null, { content: 'abc' }, { id: 'c9', title: 'Lista', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'sciolto' }] }] }, { id: 'c8', content: 'riga uno\n\nriga due' }, { id: 'c7', content: { type: 'doc', content: [{ type: 'text', text: 'in cima' }, { type: 'hardBreak' }, { type: 'paragraph', content: [{ type: 'text', text: 'dopo' }] }, { type: 'text', text: 'in fondo' }] } }],
    });
    expect(repaired).toBe(true);
    expect(project.chapters.map((chapter) => chapter.content)).toEqual([
      paragraphs('x'),
      paragraphs('abc'),
      paragraphs('sciolto'),
      paragraphs('riga uno', 'riga due'),
      // Inline content at the top, which no editor can hold, is wrapped run by run.
      { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'in cima' }, { type: 'hardBreak' }] }, ...paragraphs('dopo', 'in fondo').content] },
    ]);
    expect(project.chapters[0].title).toBe('Nuovo capitolo');
    expect(readProject(base()).repaired).toBe(false);
    expect(readProject(base({ chapters: [{ id: 'c1', title: 'Uno' }] })).repaired).toBe(false);
  });

  it('repairs null entries and values of the wrong type', () => {
    const project = normalizeProject({
      ...base(),
      chapters: [null, { id: 'c1', title: 5, numbered: 'yes', content: 7 }, { id: 'c1', title: 'copia' }, { title: 'senza id' }],
      meta: { title: 3, fontSize: '12', lineHeight: null, includeToc: 'no', languages: { primary: 4, secondary: ['en', null, 2] }, translation: 'x' },
      layout: { marginTop: Number.NaN, paper: 'A5', mirrored: 1 },
      notes: [null, { text: 'n' }],
      sources: 'none',
      stats: { buckets: null, daily: [], exports: null, byLang: { en: { buckets: null } }, finalAt: '2024' },
      frozen: 'yes',
      metaTranslations: null,
      id: 7,
      createdAt: '2024-01-01',
      updatedAt: Number.POSITIVE_INFINITY,
    });
    const [first, second, third] = project.chapters;
    expect(project.chapters).toHaveLength(3);
    expect(first).toMatchObject({ id: 'c1', title: '', numbered: true, content: { type: 'doc' } });
    expect(new Set([first.id, second.id, third.id]).size).toBe(3);
    expect(project.meta).toMatchObject({ title: '', fontSize: 12, lineHeight: 1.5, includeToc: true });
    expect(project.meta.languages).toEqual({ primary: 'it', secondary: ['en'] });
    expect(project.meta.translation.engine).toBe('auto');
    expect(project.layout).toMatchObject({ marginTop: 2.5, paper: 'A5', mirrored: false });
    expect(project.notes).toHaveLength(1);
    expect(project.id).toMatch(/^[\w-]{10}$/);
    expect(Number.isFinite(project.createdAt) && Number.isFinite(project.updatedAt)).toBe(true);
    expect(project.notes[0].id).toMatch(/^[\w-]{10}$/);
    expect(project.sources).toEqual([]);
    expect(project.stats).toMatchObject({ buckets: {}, daily: {}, exports: [], finalAt: null, byLang: { en: { buckets: {}, daily: {} } } });
    expect(project.frozen).toBeNull();
    expect(project.metaTranslations).toEqual({});
  });

  it('repairs the inside of statistics buckets and chapter translations', () => {
    const project = normalizeProject({
      ...base(),
      chapters: [{ id: 'c1', title: 'Capitolo 1', translations: { en: { title: 2, blocks: { b1: null, b2: { hash: 'h' } } }, de: null } }],
      stats: { buckets: { '2025-11-03T09': null, '2025-11-03T10': { s: 5, a: 'x', extra: 1 } }, byLang: { en: { buckets: { h: 7 } } } },
    });
    expect(project.stats.buckets).toEqual({ '2025-11-03T09': { s: 0, a: 0, r: 0 }, '2025-11-03T10': { s: 5, a: 0, r: 0, extra: 1 } });
    expect(project.stats.byLang.en.buckets).toEqual({ h: { s: 0, a: 0, r: 0 } });
    // A block translation without nodes would break the translation view: it is translated again.
    expect(project.chapters[0].translations).toEqual({ en: { title: '', titleHash: '', titleManual: false, blocks: {} } });
  });

  it('gives translations from a damaged file the shape the translation view and the scheduler read', () => {
    const para = { type: 'paragraph', content: [{ type: 'text', text: 'one' }, 4] };
    const project = normalizeProject({
      ...base(),
      chapters: [{
        id: 'c1', title: 'Uno',
        translations: { en: { title: 'One', titleHash: 7, titleManual: 'yes', blocks: { b1: { nodes: [para, 'x'], hash: 3, manual: 1, at: 'ieri' }, b2: { nodes: [], manual: true } } } },
      }],
      metaTranslations: { en: { title: { text: 'Thesis', hash: 'h', manual: true }, subtitle: { text: 5 }, degree: 'x' }, de: 'nein' },
    });
    expect(project.chapters[0].translations!.en).toEqual({
      title: 'One', titleHash: '', titleManual: false,
      blocks: {
        b1: { nodes: [{ type: 'paragraph', content: [{ type: 'text', text: 'one' }] }], hash: '', manual: false, engine: '', at: 0 },
        b2: { nodes: [], hash: '', manual: true, engine: '', at: 0 },
      },
    });
    expect(project.metaTranslations).toEqual({ en: { title: { text: 'Thesis', hash: 'h', manual: true } } });
  });

  it('drops broken nodes inside a chapter document and keeps the rest', () => {
    const text = (t: string) => ({ type: 'text', text: t });
    const project = normalizeProject({
      ...base(),
      chapters: [
        { id: 'c1', content: { type: 'doc', content: [null, { type: 'paragraph', content: [text('uno'), 7, { text: 'x' }] }] } },
        { id: 'c2', content: { type: 'doc', content: [{ type: 'paragraph', content: { type: 'text' } }, { type: 'heading', content: [text('due')] }] } },
      ],
    });
    expect(project.chapters[0].content).toEqual({ type: 'doc', content: [{ type: 'paragraph', content: [text('uno')] }] });
    expect(project.chapters[1].content).toEqual({ type: 'doc', content: [{ type: 'paragraph' }, { type: 'heading', content: [text('due')] }] });
    expect(buildOutline(project.chapters)).toBeTruthy();
  });

  it('gives damaged images and attached PDFs the fields their views read', () => {
    const project = normalizeProject({
      ...base(),
      images: [{ id: 'i1', src: 5, width: '300' }],
      attachments: [{ id: 'a1', name: 'atto.pdf', pageImages: [null, { src: 'data:image/png;base64,AA', w: 'x' }, 'pagina'] }, { id: 'a2', pageImages: {} }],
    });
    expect(project.images[0]).toMatchObject({ id: 'i1', src: '', width: 0, name: '', licenseVerified: false });
    const [first, second] = project.attachments;
    expect(first).toMatchObject({ name: 'atto.pdf', sha256: '', pages: 0, pdf: '' });
    expect(first.pageImages).toEqual([null, { src: 'data:image/png;base64,AA', w: 1, h: 1 }, null]);
    expect(second.pageImages).toEqual([]);
  });

  it('keeps unknown keys through a load and a save', () => {
    const loaded = base({ futureField: { a: 1 }, meta: { title: 'T', futureMeta: true }, layout: { futureLayout: 'x' } });
    loaded.chapters[0] = { ...loaded.chapters[0], futureChapter: [1] } as (typeof loaded.chapters)[0];
    const again = JSON.parse(JSON.stringify(normalizeProject(loaded)));
    expect(again.futureField).toEqual({ a: 1 });
    expect(again.meta.futureMeta).toBe(true);
    expect(again.layout.futureLayout).toBe('x');
    expect(again.chapters[0].futureChapter).toEqual([1]);
    expect(again).toMatchObject({ version: 1, id: 'p1' });
  });

  it('tolerates input that is not an object at all', () => {
    for (const input of [null, 3, 'x', []]) expect(normalizeProject(input).chapters).toHaveLength(1);
  });
});

describe('createProject', () => {
  it('names chapters and bibliography in the primary language', () => {
    const project = createProject({ languages: { primary: 'en', secondary: [] }, title: 'T' });
    expect(project.chapters.map((c) => [c.title, c.numbered])).toEqual([
      ['Introduction', false], ['First chapter', true], ['Conclusions', false],
    ]);
    expect(project.meta.bibliographyTitle).toBe('Bibliography');
    expect(project.meta.title).toBe('T');
    expect('reviewLog' in project).toBe(false);
  });

  it('defaults to Italian', () => {
    const project = createProject();
    expect(project.chapters.map((c) => c.title)).toEqual(['Introduzione', 'Primo capitolo', 'Conclusioni']);
    expect(project.meta.languages).toEqual({ primary: 'it', secondary: [] });
  });
});

describe('dates and ids', () => {
  it.each([
    [new Date(2026, 7, 31, 23, 59), '2025/26'],
    [new Date(2026, 8, 1, 0, 0), '2026/27'],
    [new Date(2099, 11, 31), '2099/00'],
  ])('academic year of %s is %s', (date, year) => {
    expect(academicYearOf(date)).toBe(year);
  });

  it('makes 10-symbol ids of the url-safe alphabet', () => {
    for (let i = 0; i < 200; i++) expect(newId()).toMatch(/^[A-Za-z0-9_-]{10}$/);
  });

  it('adds to the bucket of the current hour and sets the daily total', () => {
    const now = new Date(2025, 10, 3, 9, 30);
    const once = addToStats(emptyStats(), { a: 10 }, 100, now);
    const twice = addToStats(once, { r: 3, s: 15 }, undefined, now);
    expect(twice.buckets[hourKey(now)]).toEqual({ s: 15, a: 10, r: 3 });
    expect(twice.daily).toEqual({ '2025-11-03': 100 });
    expect(hourKey(now)).toBe('2025-11-03T09');
  });
});

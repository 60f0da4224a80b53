import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../../document/newProject';
import type { Chapter, DocNode, Project } from '../../document/project';
import { useTestSettings } from '../testing/settings';
import { useAppStore } from '../../document/store';
import { blockHash, fnv1aHash } from '../../document/translations';
import { TranslationError } from '../translationError';
import { startTranslationScheduler, stopTranslationScheduler, translateNow } from './translationScheduler';

// The engine boundary: every segment comes back with "EN:" in front, at once unless held.
const engine = vi.hoisted(() => ({
  calls: [] as { segments: string[]; at: number }[],
  held: null as null | { release: () => void; promise: Promise<void> },
  failure: null as null | (() => Error),
}));
vi.mock('../translate', () => ({
  translateSegments: async (segments: string[]) => {
    engine.calls.push({ segments, at: Date.now() });
    if (engine.failure) throw engine.failure();
    if (engine.held) await engine.held.promise;
    return { texts: segments.map((segment) => `EN:${segment}`), engine: 'finto' };
  },
}));

function hold(): () => void {
  let release!: () => void;
  const promise = new Promise<void>((resolve) => (release = resolve));
  engine.held = { release, promise };
  return () => {
    engine.held = null;
    release();
  };
}

const para = (id: string | null, text: string): DocNode => ({ type: 'paragraph', ...(id ? { attrs: { id } } : {}), content: [{ type: 'text', text }] });
const chapter = (id: string, blocks: DocNode[], title = ''): Chapter => ({ ...newChapter(title), id, content: { type: 'doc', content: blocks } });
const BLANK_FIELDS = { title: '', subtitle: '', thesisType: '', degree: '', department: '', dedication: '', acknowledgements: '', bibliographyTitle: '' };

function thesis(chapters: Chapter[], meta: Partial<Project['meta']> = {}): Project {
  const project = createProject({ ...BLANK_FIELDS, languages: { primary: 'it', secondary: ['en'] }, ...meta });
  return { ...project, chapters };
}

const store = () => useAppStore.getState();
const open = (project: Project) => store().load(project, null);
const sentTexts = () => engine.calls.flatMap((call) => call.segments);
const stored = (chapterId: string, lang = 'en') => store().project!.chapters.find((c) => c.id === chapterId)!.translations?.[lang];
const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers();
  engine.calls.length = 0;
  engine.held = null;
  engine.failure = null;
  useTestSettings({});
});
afterEach(() => {
  stopTranslationScheduler();
  // A back-off outlives a stop; the next case starts without one.
  translateNow();
  vi.useRealTimers();
});

describe('timing', () => {
  it('starts 800 ms after opening, pauses 120 ms between units and waits 2.5 s after a change', async () => {
    open(thesis([chapter('c1', [para('b1', 'uno'), para('b2', 'due')])]));
    startTranslationScheduler();
    const start = Date.now();
    await advance(799);
    expect(engine.calls).toHaveLength(0);
    await advance(1000);
    expect(engine.calls.map((call) => call.at - start)).toEqual([800, 920]);
    expect(stored('c1')!.blocks.b1).toMatchObject({ nodes: [para('b1', 'EN:uno')], hash: blockHash(para('b1', 'uno')), manual: false, engine: 'finto' });
    expect(store().translationStatus.en).toEqual({ running: false, error: null });

    await advance(5000);
    engine.calls.length = 0;
    const edited = Date.now();
    store().updateChapter('c1', { content: { type: 'doc', content: [para('b1', 'uno!'), para('b2', 'due')] } });
    await advance(2499);
    expect(engine.calls).toHaveLength(0);
    await advance(1);
    expect(engine.calls.map((call) => [call.at - edited, call.segments])).toEqual([[2500, ['uno!']]]);
  });

  it('runs 50 ms after a settings change or translateNow', async () => {
    open(thesis([chapter('c1', [para('b1', 'uno'), para('b2', 'due')])]));
    startTranslationScheduler();
    useTestSettings({ deeplKey: 'nuova' });
    await advance(49);
    expect(engine.calls).toHaveLength(0);
    await advance(1);
    expect(engine.calls).toHaveLength(1);
  });

  it('ends a pass after 400 units; the next change starts another', async () => {
    const blocks = Array.from({ length: 405 }, (_, i) => para(`b${String(i).padStart(9, '0')}`, `testo ${i}`));
    open(thesis([chapter('c1', blocks)]));
    startTranslationScheduler();
    await advance(800 + 400 * 120 + 100);
    expect(engine.calls).toHaveLength(400);
    expect(store().translationStatus.en).toEqual({ running: false, error: null });
    await advance(3000);
    expect(engine.calls).toHaveLength(405);
  });

  it('translates the current chapter first, its title before its blocks, then the others in order', async () => {
    open(thesis([chapter('c1', [para('a1', 'primo')]), chapter('c2', [para('b1', 'secondo')], 'Metodo'), chapter('c3', [para('d1', 'terzo')])]));
    store().selectChapter('c2');
    startTranslationScheduler();
    await advance(800 + 4 * 120);
    expect(sentTexts()).toEqual(['Metodo', 'secondo', 'primo', 'terzo']);
    expect(stored('c2')).toMatchObject({ title: 'EN:Metodo', titleHash: fnv1aHash('Metodo'), titleManual: false });
  });

  it('translates the thesis fields first, then gives ids to chapters never opened, never to the current one', async () => {
    open(thesis([chapter('c1', [para(null, 'senza id')]), chapter('c2', [para(null, 'altro'), para('k1', 'tenuto')])], { dedication: 'A te' }));
    startTranslationScheduler();
    await advance(800);
    expect(sentTexts()).toEqual(['A te']);
    expect(store().project!.metaTranslations.en.dedication).toEqual({ text: 'EN:A te', hash: fnv1aHash('A te'), manual: false });
    await advance(120 * 3);
    const c2 = store().project!.chapters[1];
    expect(c2.content.content![1].attrs!.id).toBe('k1');
    expect(c2.content.content![0].attrs!.id).toMatch(/^.{10}$/);
    expect(sentTexts()).toEqual(['A te', 'altro', 'tenuto']);
    expect(store().project!.chapters[0].content.content![0].attrs).toBeUndefined();
  });

  it('leaves an approved chapter without ids as it is and goes on with its title and the blocks that have one', async () => {
    const approved = { ...chapter('c2', [para(null, 'senza id'), para('k1', 'con id')], 'Titolo'), approval: { status: 'approved', hash: 'h', code: 'K7M-2QX-9FD', sentAt: 1 } } as Chapter;
    open(thesis([chapter('c1', [para('a1', 'uno')]), approved]));
    startTranslationScheduler();
    await advance(800 + 3 * 120);
    expect(sentTexts()).toEqual(['uno', 'Titolo', 'con id']);
    expect(store().project!.chapters[1].content).toBe(approved.content);
  });
});

describe('results that arrive too late', () => {
  it.each([
    ['the block was edited', () => store().updateChapter('c1', { content: { type: 'doc', content: [para('b1', 'uno, cambiato')] } }), () => expect(stored('c1')?.blocks.b1).toBeUndefined()],
    ['the block was corrected by hand', () => store().setBlockTranslations('c1', 'en', { b1: { nodes: [para('b1', 'mine')], hash: 'x', manual: true, engine: 'manuale', at: 1 } }),
      () => expect(stored('c1')!.blocks.b1.nodes).toEqual([para('b1', 'mine')])],
    ['the language was removed', () => store().setLanguages({ primary: 'it', secondary: [] }), () => expect(stored('c1')).toBeUndefined()],
    ['the thesis was switched', () => open(thesis([chapter('c1', [para('b1', 'uno')])])), () => expect(stored('c1')).toBeUndefined()],
    ['the scheduler was stopped', () => stopTranslationScheduler(), () => {
      expect(stored('c1')).toBeUndefined();
      expect(store().translationStatus.en).toEqual({ running: true, error: null });
    }],
  ])('a block translation is dropped when %s', async (_, meanwhile, check) => {
    open(thesis([chapter('c1', [para('b1', 'uno')])]));
    startTranslationScheduler();
    const release = hold();
    await advance(800);
    expect(engine.calls).toHaveLength(1);
    meanwhile();
    release();
    await advance(0);
    check();
  });

  it.each([
    ['a title corrected by hand', () => store().setTitleTranslation('c1', 'en', 'My title', fnv1aHash('Titolo'), true), () => expect(stored('c1')!.title).toBe('My title')],
    ['a renamed title', () => store().updateChapter('c1', { title: 'Nuovo titolo' }), () => expect(stored('c1')).toBeUndefined()],
  ])('a title translation is dropped after %s', async (_, meanwhile, check) => {
    open(thesis([chapter('c1', [], 'Titolo')]));
    startTranslationScheduler();
    const release = hold();
    await advance(800);
    meanwhile();
    release();
    await advance(0);
    check();
  });

  it('a field translated for one thesis is not written into the thesis opened meanwhile', async () => {
    open(thesis([chapter('c1', [])], { title: 'Tesi A' }));
    startTranslationScheduler();
    const release = hold();
    await advance(800);
    const other = thesis([chapter('c1', [])], { title: 'Tesi A' });
    open(other);
    stopTranslationScheduler();
    startTranslationScheduler();
    release();
    await advance(0);
    expect(store().project!.metaTranslations.en?.title).toBeUndefined();
    // The new thesis gets its own translation from its own pass.
    await advance(800);
    expect(store().project!.metaTranslations.en.title).toMatchObject({ text: 'EN:Tesi A' });
  });
});

describe('housekeeping and when nothing runs', () => {
  it('deletes the translations of removed blocks in every language', async () => {
    const gone = { nodes: [para('x', 'gone')], hash: 'h', manual: true, engine: 'manuale', at: 1 };
    const kept = (text: string) => ({ nodes: [para('b1', text)], hash: blockHash(para('b1', 'uno')), manual: false, engine: 'e', at: 1 });
    const translated = {
      ...chapter('c1', [para('b1', 'uno')]),
      translations: {
        en: { title: '', titleHash: '', titleManual: false, blocks: { b1: kept('one'), x: gone } },
        de: { title: '', titleHash: '', titleManual: false, blocks: { b1: kept('eins'), x: gone } },
      },
    };
    open(thesis([translated], { languages: { primary: 'it', secondary: ['en', 'de'] } }));
    startTranslationScheduler();
    await advance(800 + 3 * 120);
    expect(Object.keys(stored('c1', 'en')!.blocks)).toEqual(['b1']);
    expect(Object.keys(stored('c1', 'de')!.blocks)).toEqual(['b1']);
    expect(engine.calls).toHaveLength(0);
  });

  it.each([
    ['automatic translation is off', { translation: { auto: false, engine: 'auto', reviser: 'off', combine: false } }, {}],
    ['there is no secondary language', { languages: { primary: 'it', secondary: [] } }, {}],
    ['the thesis is frozen', {}, { frozen: { at: 1, salt: '0'.repeat(32), pinHash: '0'.repeat(64) } }],
  ])('nothing runs and no status is set when %s', async (_, meta, patch) => {
    open({ ...thesis([chapter('c1', [para('b1', 'uno')], 'Titolo')], meta as Partial<Project['meta']>), ...patch } as Project);
    startTranslationScheduler();
    translateNow();
    await advance(10_000);
    expect(engine.calls).toHaveLength(0);
    expect(store().translationStatus).toEqual({});
  });
});

describe('back-off', () => {
  const HOUR = 3_600_000;
  const quota = (reset: number) => () => new TranslationError('Limite del servizio raggiunto', 'quota', reset);
  it.each([
    ['a quota reset 2 h ahead', quota(2 * HOUR), 'Limite del servizio raggiunto', HOUR + 500],
    ['a quota reset 3 s ahead', quota(3000), 'Limite del servizio raggiunto', 10_500],
    ['a quota reset in the past', quota(-50_000), 'Limite del servizio raggiunto', 10_500],
    ['a quota reset that is no number', () => new TranslationError('Limite del servizio raggiunto', 'quota', Number.NaN), 'Limite del servizio raggiunto', 60_500],
    ['a network error', () => new Error('Failed to fetch'), 'Nessuna connessione al servizio di traduzione', 60_500],
  ])('%s: the next try comes after the wait, whatever the student does meanwhile', async (_, failure, message, wait) => {
    open(thesis([chapter('c1', [para('b1', 'uno')])]));
    const failedAt = Date.now() + 800;
    // Resets are given from the moment of the failure.
    engine.failure = () => {
      const error = failure();
      return error instanceof TranslationError && error.until !== undefined ? new TranslationError(error.message, error.code, failedAt + error.until) : error;
    };
    startTranslationScheduler();
    await advance(800);
    expect(engine.calls).toHaveLength(1);
    const status = store().translationStatus.en;
    expect(status).toMatchObject({ running: false, error: message });
    expect(status.until === undefined || Number.isFinite(status.until)).toBe(true);
    store().updateChapter('c1', { title: 'altro' });
    await advance(wait - 1);
    expect(engine.calls).toHaveLength(1);
    await advance(1);
    expect(engine.calls.map((call) => call.at - failedAt)).toEqual([0, wait]);
  });

  it('shows the quota error with its reset time, and translateNow ends the wait', async () => {
    open(thesis([chapter('c1', [para('b1', 'uno')])]));
    const until = Date.now() + 800 + 2 * HOUR;
    engine.failure = () => new TranslationError('Limite giornaliero di MyMemory raggiunto', 'quota', until);
    startTranslationScheduler();
    await advance(800);
    expect(store().translationStatus.en).toEqual({ running: false, error: 'Limite giornaliero di MyMemory raggiunto', code: 'quota', until });
    engine.failure = null;
    translateNow();
    await advance(50);
    expect(engine.calls).toHaveLength(2);
    await advance(200);
    expect(store().translationStatus.en).toEqual({ running: false, error: null });
  });
});

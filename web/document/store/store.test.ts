import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Chapter, DocNode, Project } from '../project';
import { createProject, newChapter } from '../newProject';
import { countProjectWords, dayKey, hourKey } from '../writingStats';
import { addStoreSlice, useAppStore, type SliceCreator } from '.';
import { blockHash } from '../translations';

const FROZEN = 'La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.';
const store = () => useAppStore.getState();
const words = (text: string): DocNode => ({
  type: 'doc',
  content: [{ type: 'paragraph', attrs: { id: 'p1' }, content: text ? [{ type: 'text', text }] : [] }],
});

function open(patch: Partial<Project> = {}) {
  store().load({ ...createProject(), ...patch }, '/tmp/t.scriptor');
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 2, 10, 9, 15));
  store().close();
  useAppStore.setState({ toast: null });
});
afterEach(() => vi.useRealTimers());

describe('frozen thesis', () => {
  beforeEach(() => {
    open({ frozen: { at: 1, salt: 's'.repeat(32), pinHash: 'h'.repeat(64) } });
    vi.advanceTimersByTime(10_000); // past any warning of an earlier test
  });

  it('refuses edits, warning at most every 4 s', () => {
    const before = store().project;
    store().addNote('a');
    expect(store().toast).toMatchObject({ text: FROZEN, kind: 'warn' });
    useAppStore.setState({ toast: null });
    vi.advanceTimersByTime(1000);
    store().updateMeta({ title: 'x' });
    expect(store().toast).toBeNull();
    vi.advanceTimersByTime(4000);
    store().removeChapter(store().project!.chapters[0].id);
    expect(store().toast?.text).toBe(FROZEN);
    expect(store().project).toBe(before);
    expect(store().dirty).toBe(false);
  });

  it('lets exports, unfreezing and transcript bookkeeping through, and ignores active time silently', () => {
    store().recordExport('pdf', true);
    expect(store().project!.stats.exports).toEqual([{ at: Date.now(), format: 'pdf', final: true }]);
    expect(store().dirty).toBe(true);
    store().recordActiveTime(15);
    expect(store().toast).toBeNull();
    store().addTranscript({ id: 't1' } as never);
    store().updateTranscript('t1', { title: 'ok' });
    expect(store().project!.transcripts[0].title).toBe('ok');
    store().updateTranscript('t1', { appendix: true });
    expect(store().project!.transcripts[0].appendix).toBeUndefined();
    expect(store().toast?.text).toBe(FROZEN);
    store().unfreeze();
    expect(store().project!.frozen).toBeNull();
    expect(store().project!.stats.freezeLog.at(-1)).toEqual({ action: 'unfreeze', at: Date.now() });
  });

  it('answers typing with the warning only while frozen, and puts back a record only of the open thesis', () => {
    vi.advanceTimersByTime(5000); // past the warning of the test before
    store().refuseTyping();
    expect(store().toast).toMatchObject({ text: FROZEN, kind: 'warn' });
    const frozen = store().project!;
    const other = { ...frozen, id: 'another-thesis', frozen: null };
    store().restoreProject(other);
    expect(store().project).toBe(frozen);
    store().restoreProject({ ...frozen, frozen: null });
    expect([store().project!.frozen, store().dirty]).toEqual([null, true]);
    useAppStore.setState({ toast: null });
    vi.advanceTimersByTime(10_000);
    store().refuseTyping();
    expect(store().toast).toBeNull();
  });

  it('returns the current chapter id when a chapter cannot be added', () => {
    expect(store().addChapter()).toBe(store().currentChapterId);
    expect(store().project!.chapters).toHaveLength(3);
  });
});

describe('project actions', () => {
  beforeEach(() => open());

  it('stamps the update time and sets dirty on every accepted change, also an empty one', () => {
    vi.advanceTimersByTime(5000);
    store().updateNote('unknown', { text: 'x' });
    expect(store().dirty).toBe(true);
    expect(store().project!.updatedAt).toBe(Date.now());
  });

  it('caps and cleans the secondary languages', () => {
    store().setLanguages({ primary: 'it', secondary: ['en', '', 'it', 'en', 'de', 'fr', 'es', 'pt', 'ru', 'zh', 'ja', 'ar', 'el'] });
    expect(store().project!.meta.languages).toEqual({
      primary: 'it', secondary: ['en', 'de', 'fr', 'es', 'pt', 'ru', 'zh', 'ja', 'ar'],
    });
  });

  it('selects the neighbour of a removed current chapter and never removes the last', () => {
    const [a, b, c] = store().project!.chapters;
    store().selectChapter(a.id);
    store().removeChapter(a.id);
    expect(store().currentChapterId).toBe(b.id);
    store().addChapter(c.id);
    const third = store().project!.chapters[2];
    store().removeChapter(third.id);
    expect(store().currentChapterId).toBe(c.id);
    store().removeChapter(b.id);
    useAppStore.setState({ toast: null, dirty: false });
    store().removeChapter(c.id);
    expect(store().project!.chapters.map((x) => x.id)).toEqual([c.id]);
    expect([store().dirty, store().toast]).toEqual([false, null]);
  });

  it('renumbers titles when chapters move and selects an added chapter', () => {
    const chapters: Chapter[] = ['1. Uno', '2. Due', '3. Tre'].map((t) => newChapter(t));
    open({ chapters });
    store().moveChapter(1, 2);
    expect(store().project!.chapters.map((c) => c.title)).toEqual(['1. Uno', '2. Tre', '3. Due']);
    const id = store().addChapter(chapters[0].id);
    expect(store().currentChapterId).toBe(id);
    expect(store().project!.chapters.map((c) => c.title)).toEqual(['1. Uno', 'Nuovo capitolo', '3. Tre', '4. Due']);
    expect(store().outline.chapterNumber[id]).toBe('2');
  });

  it('books the words added and removed by an edit into the hour and the day', () => {
    const chapter = store().project!.chapters[1];
    store().updateChapter(chapter.id, { content: words('uno due tre quattro cinque sei sette otto nove dieci') });
    const { stats } = store().project!;
    expect(stats.buckets[hourKey()]).toEqual({ s: 0, a: 10, r: 0 });
    expect(stats.daily[dayKey()]).toBe(countProjectWords(store().project!.chapters));
    store().updateChapter(chapter.id, { content: words('uno due tre') });
    expect(store().project!.stats.buckets[hourKey()]).toEqual({ s: 0, a: 10, r: 7 });
    const same = store().project!.stats;
    store().updateChapter(chapter.id, { content: words('tre due uno') });
    expect(store().project!.stats).toBe(same);
    store().updateChapter(chapter.id, { title: 'Un titolo molto più lungo di prima' });
    expect(store().project!.stats).toBe(same);
  });

  it('adds sources once per key, but never merges untitled ones', () => {
    const source = (fields: Record<string, string>) => ({ type: 'book', authors: [], editors: [], ...fields }) as never;
    const added = store().addSources([
      source({ doi: '10.1/ABC', title: 'A' }),
      source({ doi: '10.1/abc', title: 'A bis' }),
      source({ title: 'Titolo', year: '2020' }),
      source({ title: 'titolo ', year: '2020' }),
      source({ title: '', year: '' }),
      source({ title: '', year: '' }),
    ]);
    expect(added).toBe(4);
    expect(store().project!.sources.map((s) => s.title)).toEqual(['A', 'Titolo', '', '']);
    expect(store().addSources([source({ doi: '10.1/Abc' })])).toBe(0);
  });

  it('keeps distinct works that share a title and year', () => {
    const report = (fields: Record<string, unknown>) =>
      ({ type: 'article', authors: [], editors: [], title: "Chairman's report", year: '1981', container: 'TUGboat', ...fields }) as never;
    const list = [
      report({ authors: [{ family: 'Palais', given: 'Richard' }], volume: '2', issue: '1', pages: '3–5' }),
      report({ authors: [{ family: 'Spivak', given: 'Michael' }], volume: '2', issue: '2', pages: '3–4' }),
      report({ authors: [{ family: 'Palais', given: 'R.' }], volume: '2', issue: '1', pages: '3–5' }),
      report({ authors: [{ family: 'Palais', given: 'Richard' }], container: 'Altra rivista', volume: '2', issue: '1', pages: '3–5' }),
    ];
    expect(store().addSources(list)).toBe(3);
    expect(store().addSources(list)).toBe(0);
  });

  it('sets the dialog context slices', () => {
    useAppStore.setState({ editingCiteId: 'old', editingSourceId: 'old' });
    store().openDialog('cite');
    expect([store().editingCiteId, store().editingSourceId]).toEqual([null, null]);
    store().openDialog('cite', { citeId: 'c9' });
    expect([store().dialog, store().editingCiteId, store().editingSourceId]).toEqual(['cite', 'c9', null]);
    store().openDialog('settings', { tab: 'lingue' });
    expect([store().settingsTab, store().editingCiteId]).toEqual(['lingue', 'c9']);
    store().closeDialog();
    expect([store().dialog, store().settingsTab]).toEqual([null, 'lingue']);
  });

  it('navigates to outline targets', () => {
    const chapter = store().project!.chapters[1];
    store().updateChapter(chapter.id, { content: { type: 'doc', content: [{ type: 'figure', attrs: { id: 'fig1' } }] } });
    store().navigateTo('fig1');
    expect([store().currentChapterId, store().scrollTarget]).toEqual([chapter.id, 'fig1']);
    store().navigateTo(store().project!.chapters[0].id);
    expect(store().scrollTarget).toBeNull();
    store().navigateTo('nowhere');
    expect(store().currentChapterId).toBe(store().project!.chapters[0].id);
  });
});

describe('promoteLanguage', () => {
  const block = (id: string, text: string): DocNode => ({ type: 'paragraph', attrs: { id }, content: [{ type: 'text', text }] });

  it('makes a translation the reference text and the old reference a manual translation', () => {
    const chapter: Chapter = {
      id: 'c1', title: 'Capitolo', numbered: true,
      content: { type: 'doc', content: [block('b1', 'uno'), block('b2', 'due')] },
      translations: {
        en: { title: 'Chapter', titleHash: 'h', titleManual: false, blocks: { b1: { nodes: [block('b1', 'one')], hash: 'x', manual: false, engine: 'deepl', at: 1 } } },
        de: { title: 'Kapitel', titleHash: 'h', titleManual: false, blocks: { b1: { nodes: [block('b1', 'eins')], hash: 'x', manual: false, engine: 'deepl', at: 1 }, gone: { nodes: [], hash: 'x', manual: true, engine: 'manuale', at: 1 } } },
      },
    };
    open({
      chapters: [chapter],
      meta: { ...createProject().meta, title: 'Titolo', languages: { primary: 'it', secondary: ['en', 'de'] } },
      metaTranslations: { en: { title: { text: 'Title', hash: 'h', manual: false } } },
    });
    store().setViewLang('en');
    store().promoteLanguage('en');
    const project = store().project!;
    expect(project.meta.languages).toEqual({ primary: 'en', secondary: ['it', 'de'] });
    expect(project.meta.title).toBe('Title');
    expect(project.metaTranslations.it.title).toMatchObject({ text: 'Titolo', manual: true });
    expect(project.metaTranslations.en).toBeUndefined();
    const [promoted] = project.chapters;
    expect(promoted.title).toBe('Chapter');
    expect(promoted.content.content!.map((b) => b.content![0].text)).toEqual(['one', 'due']);
    expect(promoted.translations!.en).toBeUndefined();
    const italian = promoted.translations!.it;
    expect(italian).toMatchObject({ title: 'Capitolo', titleManual: true });
    expect(Object.keys(italian.blocks)).toEqual(['b1', 'b2']);
    expect(italian.blocks.b1).toMatchObject({ nodes: [block('b1', 'uno')], manual: true, engine: 'manuale', hash: blockHash(block('b1', 'one')) });
    expect(Object.keys(promoted.translations!.de.blocks)).toEqual(['b1']);
    expect(promoted.translations!.de.blocks.b1.hash).toBe(blockHash(block('b1', 'one')));
    expect(store().viewLang).toBeNull();
  });

  it('changes nothing but the marks for a language that is not secondary', () => {
    open();
    const before = store().project!;
    store().promoteLanguage('fr');
    expect(store().project!.chapters).toBe(before.chapters);
    expect(store().project!.meta).toBe(before.meta);
    expect(store().dirty).toBe(true);
  });
});

interface MarksSlice {
  marks: string[];
  addMark(text: string): void;
}

declare module '.' {
  interface FeatureSlices extends Partial<MarksSlice> {}
}

describe('feature slices', () => {
  const createMarksSlice: SliceCreator<MarksSlice> = (set, get, { mutateProject }) => ({
    marks: [],
    addMark(text) {
      if (mutateProject((p) => ({ ...p, meta: { ...p.meta, subtitle: text } }), false)) set({ marks: [...(get().marks ?? []), text] });
    },
  });

  it('join the store and change the project under the same freeze rules, without clashing names', () => {
    addStoreSlice(createMarksSlice);
    open();
    store().addMark!('prima');
    expect([store().marks, store().project!.meta.subtitle, store().dirty]).toEqual([['prima'], 'prima', true]);
    open({ frozen: { at: 1, salt: 's'.repeat(32), pinHash: 'h'.repeat(64) } });
    vi.advanceTimersByTime(60_000); // past the warnings of the frozen-thesis tests
    store().addMark!('seconda');
    expect(store().marks).toEqual(['prima']);
    expect(store().toast?.kind).toBe('warn');
    expect(() => addStoreSlice(() => ({ notify: () => {} }))).toThrow('notify');
  });
});

process.env.TZ = 'Europe/Rome';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocNode, LangStats, Project, StatsBucket } from '../../document/project';
import { createProject, newChapter } from '../../document/newProject';
import { dayKey } from '../../document/writingStats';
import { computeStats, statsByLanguage, topWordsOf } from './computeStats';

const paragraph = (text: string, id = 'p1'): DocNode => ({ type: 'paragraph', attrs: { id }, content: [{ type: 'text', text }] });
const doc = (...blocks: DocNode[]): DocNode => ({ type: 'doc', content: blocks });

function thesis(text: string, patch: Partial<Project['meta']> = {}, stats: Partial<Project['stats']> = {}): Project {
  const project = createProject(patch);
  const chapter = { ...newChapter('Uno', true), content: doc(paragraph(text)) };
  return { ...project, chapters: [chapter], stats: { ...project.stats, ...stats } };
}

/** Buckets of the given local hours. */
function buckets(entries: [string, Partial<StatsBucket>][]): LangStats['buckets'] {
  return Object.fromEntries(entries.map(([key, b]) => [key, { s: 0, a: 0, r: 0, ...b }]));
}

const now = (y: number, m: number, d: number, h = 12) => vi.setSystemTime(new Date(y, m - 1, d, h));

beforeEach(() => {
  vi.useFakeTimers();
  now(2026, 11, 4);
});
afterEach(() => vi.useRealTimers());

describe('time figures', () => {
  it('gives zeros and nulls for a thesis created today without activity', () => {
    const s = computeStats(thesis('Testo.'));
    expect(s).toMatchObject({
      spanDays: 1, activeDays: 0, currentStreak: 0, longestStreak: 0, bestDay: null, bestWeekday: null, bestHourRange: null,
      wordsPerHour: 0, firstActivity: null, lastActivity: null, projection: null, timeline: [], activeSeconds: 0,
    });
  });

  it('counts a streak that has not reached today yet', () => {
    const s = computeStats(thesis('x', {}, { buckets: buckets([['2026-11-02T10', { s: 600 }], ['2026-11-03T22', { a: 5 }], ['2026-10-30T10', { s: 59 }]]) }));
    expect(s).toMatchObject({ currentStreak: 2, longestStreak: 2, activeDays: 2 });
    expect(s.days.map((d) => d.day)).toEqual(['2026-10-30', '2026-11-02', '2026-11-03']);
  });

  it.each([
    [300, 1000, 0],
    [301, 0, 0],
    [3600, 500, 500],
    [5400, 900, 600],
  ])('books %i s and %i words as %i words per hour', (s, a, expected) => {
    expect(computeStats(thesis('x', {}, { buckets: buckets([['2026-11-03T10', { s, a }]]) })).wordsPerHour).toBe(expected);
  });

  it('finds the best hours across midnight and the best weekday and day', () => {
    const s = computeStats(thesis('x', {}, {
      buckets: buckets([['2026-11-02T23', { s: 1200, a: 10 }], ['2026-11-03T00', { s: 1200, a: 40 }], ['2026-11-03T12', { s: 1500 }]]),
    }));
    expect(s.bestHourRange).toEqual([23, 1]);
    expect(s.bestWeekday).toBe(1); // Tuesday, Monday first
    expect(s.bestDay).toEqual({ day: '2026-11-03', seconds: 2700, added: 40, removed: 0 });
    expect(s.heat[0][23]).toBe(1200);
    expect(s.firstActivity).toBe(new Date(2026, 10, 2, 23).getTime());
    expect(s.lastActivity).toBe(new Date(2026, 10, 3, 12).getTime());
  });

  const fortnight = (from: number, step: number) =>
    Object.fromEntries(Array.from({ length: 15 }, (_, i) => [dayKey(new Date(2026, 9, 21 + i)), from + step * i]));

  it.each([
    ['a goal already reached', 1, fortnight(0, 100)],
    ['a flat fortnight', 5000, fortnight(1000, 0)],
    ['a shrinking fortnight', 5000, fortnight(3000, -10)],
    ['a single day', 5000, { '2026-11-04': 100 }],
  ])('gives no projection for %s', (_, wordGoal, daily) => {
    expect(computeStats(thesis('una due tre', { wordGoal }, { daily })).projection).toBeNull();
  });

  it('projects the goal date from the last fortnight by calendar days', () => {
    // 21 October to 4 November: the autumn change falls inside; 100 words a day.
    const s = computeStats(thesis('una due tre', { wordGoal: 1004 }, { daily: fortnight(0, 100) }));
    // words = 3 of the text + 1 of the title; (1004 − 4) ÷ 100 = 10 days from 4 November.
    expect(s.projection).toEqual({ date: new Date(2026, 10, 14).getTime(), perDay: 100 });
  });
});

describe('calendar days across the clock changes', () => {
  it.each([
    ['spring', [2026, 4, 1], ['2026-03-27', '2026-03-28', '2026-03-29', '2026-03-30', '2026-03-31']],
    ['autumn', [2026, 10, 28], ['2026-10-23', '2026-10-24', '2026-10-25', '2026-10-26', '2026-10-27']],
  ] as const)('keeps one entry per day and counts each day of the %s streak once', (_, [y, m, d], days) => {
    now(y, m, d);
    const project = thesis('x', {}, {
      daily: { [days[0]]: 10 },
      buckets: buckets(days.map((day) => [`${day}T10`, { s: 600 }])),
    });
    const s = computeStats(project);
    const shown = [...days, `${y}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`];
    expect(s.timeline.map((entry) => entry.day)).toEqual(shown);
    expect(s.timeline.every((entry) => entry.words === 10)).toBe(true);
    expect(s.currentStreak).toBe(5);
    expect(s.longestStreak).toBe(5);
  });

  it.each([
    ['the spring change books the skipped hour as the one after', '2026-03-29T02', 3],
    ['the spring change keeps the hours after it', '2026-03-29T04', 4],
    ['the autumn change keeps its repeated hour', '2026-10-25T02', 2],
  ])('on the day of %s', (_, key, hour) => {
    now(2026, 11, 4);
    const s = computeStats(thesis('x', {}, { buckets: buckets([[key, { s: 600, a: 3 }]]) }));
    expect(s.byHour.findIndex((entry) => entry.seconds > 0)).toBe(hour);
    expect(s.heat[6][hour]).toBe(600); // a Sunday, Monday first
    expect(s.days).toEqual([{ day: key.slice(0, 10), seconds: 600, added: 3, removed: 0 }]);
  });

  it('keeps the latest timeline days and months of an old thesis, ending today', () => {
    const project = { ...thesis('x', {}, { daily: { '2019-01-01': 7, '2026-11-01': 50 } }), createdAt: new Date(2018, 0, 10).getTime() };
    const s = computeStats(project);
    expect(s.timeline).toHaveLength(2000);
    expect(s.timeline.at(-1)).toEqual({ day: '2026-11-04', words: 50 });
    expect(s.timeline[0].words).toBe(7);
    expect(s.byMonth).toHaveLength(61);
    expect(s.byMonth.at(-1)!.key).toBe('2026-11');
    expect(new Set(s.byMonth.map((month) => month.key)).size).toBe(61);
  });

  it('ends the months at the final export', () => {
    const project = { ...thesis('x', {}, { finalAt: new Date(2026, 5, 20).getTime() }), createdAt: new Date(2026, 2, 31).getTime() };
    const s = computeStats(project);
    expect(s.byMonth.map((month) => month.key)).toEqual(['2026-03', '2026-04', '2026-05', '2026-06']);
    expect(s.spanDays).toBe(81);
  });

  it('reads a damaged record without throwing', () => {
    const damaged = {
      buckets: {
        'not a key': { s: 900, a: 9, r: 9 },
        '2026-13-01T10': { s: 900, a: 0, r: 0 },
        '2026-02-30T10': { s: 900, a: 0, r: 0 },
        '2026-11-03T25': { s: 900, a: 0, r: 0 },
        '2026-11-03T10': { s: -50, a: 'many', r: Number.NaN },
        '2026-11-03T11': null,
        '2026-11-03T12': { s: 120, a: 3, r: 1 },
      },
      daily: { nope: 5, '2026-11-02': -4, '2026-11-03': 'x' },
    } as unknown as LangStats;
    const s = computeStats(thesis('x', {}, damaged));
    expect(s).toMatchObject({ activeSeconds: 120, wordsAdded: 3, wordsRemoved: 1, activeDays: 1 });
    expect(s.timeline).toEqual([{ day: '2026-11-02', words: 0 }, { day: '2026-11-03', words: 0 }, { day: '2026-11-04', words: 0 }]);
  });
});

describe('text figures', () => {
  it('computes the Gulpease index of an Italian paragraph as counted by hand', () => {
    // 8 words, 52 letters, 1 sentence: 89 + (300 − 520) ÷ 8 = 61.5.
    const s = computeStats(thesis('La tesi analizza le trasformazioni economiche della regione.'));
    expect(s).toMatchObject({ gulpease: 62, sentences: 1, avgSentence: 8, readingMinutes: 1 });
  });

  it.each([
    ['a very hard Italian text is 0, not "not Italian"', 'it', 'Precipitevolissimevolmente internazionalizzazione', 0],
    ['English has no index', 'en', 'The thesis studies the region.', -1],
  ])('%s', (_, primary, text, expected) => {
    expect(computeStats(thesis(text, { languages: { primary, secondary: [] } })).gulpease).toBe(expected);
  });

  it('counts sentences by their final marks, in every script', () => {
    expect(computeStats(thesis('Uno. Due! Tre?! Quattro… 五。六！'))).toMatchObject({ sentences: 6 });
  });

  it.each([
    ['it', 'L’università e l\'università dell’ateneo: l’università.', [{ word: 'università', count: 3 }, { word: 'dell’ateneo', count: 1 }]],
    ['en', 'Their data with data, DATA and more meta', [{ word: 'data', count: 3 }, { word: 'meta', count: 1 }]],
    ['zh', '论文研究地区经济论文研究', []],
    ['de', 'Über über Straße straße', [{ word: 'straße', count: 2 }]],
  ])('lists the most-used words of %s', (lang, text, expected) => {
    expect(topWordsOf(text, lang)).toEqual(expected);
  });

  it('keeps twelve words, ties in order of first appearance', () => {
    const words = Array.from({ length: 14 }, (_, i) => `parola${String.fromCharCode(97 + i)}`);
    const top = topWordsOf([...words, 'parolan', 'parolan'].join(' '), 'it');
    expect(top.map((entry) => entry.word)).toEqual(['parolan', ...words.slice(0, 11)]);
  });

  it('counts the contents of the chapters', () => {
    const project = thesis('');
    const content = doc(
      { type: 'paragraph', content: [
        { type: 'text', text: 'sito', marks: [{ type: 'link', attrs: { href: 'https://example.org' } }] },
        { type: 'text', text: ' e ' },
        { type: 'footnote', attrs: { id: 'f1', text: 'nota' } },
        { type: 'xref', attrs: { target: 'x' } },
      ] },
      { type: 'youtube', attrs: { src: 'https://www.youtube.com/watch?v=x' } },
      { type: 'figure', attrs: { id: 'g1', imageId: 'missing', caption: 'Figura' } },
    );
    const s = computeStats({ ...project, chapters: [{ ...project.chapters[0], content }] });
    expect(s).toMatchObject({ figures: 1, unverifiedFigures: 1, links: 2, xrefs: 1, footnotes: 1, citations: 0, sources: 0 });
  });
});

describe('languages', () => {
  it('reads a secondary language from its own record and coverage', () => {
    const project = thesis('Testo da tradurre.', { languages: { primary: 'it', secondary: ['en'] } }, {
      buckets: buckets([['2026-11-03T10', { s: 900, a: 50 }]]),
      byLang: { en: { buckets: buckets([['2026-11-03T11', { s: 300, a: 4 }]]), daily: { '2026-11-03': 3 } } },
      exports: [{ at: 1, format: 'pdf', final: false }],
    });
    const en = computeStats(project, 'en');
    expect(en).toMatchObject({ lang: 'en', isPrimary: false, activeSeconds: 300, wordsAdded: 4, gulpease: -1 });
    expect(en.exports).toHaveLength(1);
    expect(en.translation).toEqual({ blocks: 1, translated: 0, automatic: 0, manual: 0, outdated: 0, pending: 2, coverage: 0 });
    expect(computeStats(project, 'fr')).toMatchObject({ lang: 'it', isPrimary: true, activeSeconds: 900, translation: null });
    expect(statsByLanguage(project).map((row) => [row.lang, row.activeSeconds])).toEqual([['it', 900], ['en', 300]]);
  });
});

describe('letters', () => {
  // The summary lower-cases each distinct word once; it must read as the whole text lower-cased does.
  it.each([
    ['it', 'Università UNIVERSITÀ università L’ÉCOLE e\u0301cole abc123def İSTANBUL'],
    ['tr', 'İSTANBUL Istanbul DİYARBAKIR ıı KIRI\u0307MLAR kirimlar KIRMIZI kırmızı'],
    ['lt', 'ÌÍĨ JUODAS Į\u0301 IŠ juodas'],
    ['el', 'ΟΔΟΣ.Α ΟΔΟΣ ΑΣ\u0301Α ΣΊΣΥΦΟΣ σίσυφος'],
    ['en', 'ǅemal ǄEMAL DATA data Data-Set data-set'],
    ['zz_invalid', 'Parola PAROLA parola'],
  ])('gives the most-used words of %s as the whole text lower-cased', (primary, text) => {
    const s = computeStats(thesis(text, { languages: { primary, secondary: [] } }));
    expect(s.topWords).toEqual(topWordsOf(text, primary));
  });

  it('counts a letter outside the basic plane once', () => {
    // One word of 30 letters in one sentence: 89 + (300 − 300) ÷ 1 = 89; counting 𝐀 twice would give 79.
    expect(computeStats(thesis(`𝐀${'b'.repeat(29)}.`)).gulpease).toBe(89);
  });
});

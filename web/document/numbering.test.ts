import { describe, expect, it } from 'vitest';
import type { Chapter } from './project';
import { chapterNumbers, renumberChapterTitles, renumberTitle } from './numbering';

describe('renumberTitle', () => {
  it.each([
    ['Capitolo 3', 3, 4, 'it', 'Capitolo 4'],
    ['CAPITOLO II', 2, 3, 'it', 'CAPITOLO III'],
    ['Chapter IV', 4, 5, 'en', 'Chapter V'],
    ['chapter iv: Methods', 4, 5, 'en', 'chapter v: Methods'],
    ['Capitolo XXXIX', 39, 38, 'it', 'Capitolo XXXVIII'],
    ['Primo capitolo', 1, 2, 'it', 'Secondo capitolo'],
    ['PRIMO CAPITOLO', 1, 2, 'it', 'SECONDO CAPITOLO'],
    ['Capitolo primo', 1, 2, 'it', 'Capitolo secondo'],
    ['Capítulo primero', 1, 2, 'es', 'Capítulo segundo'],
    ['Capítulo segundo', 2, 3, 'es-ES', 'Capítulo tercero'],
    ['Tercer capítulo', 3, 1, 'es', 'Primer capítulo'],
    ['Décimo primeiro capítulo', 11, 12, 'pt', 'Décimo segundo capítulo'],
    ['Глава четвертая', 4, 5, 'ru', 'Глава пятая'],
    ['Zweites Kapitel', 2, 3, 'de_AT', 'Drittes Kapitel'],
    ['第二章 方法', 2, 5, 'zh', '第五章 方法'],
    ['第19章', 19, 21, 'ja', '第21章'],
    ['第二十章', 20, 21, 'zh', '第21章'],
    ['2. Metodo', 2, 3, 'it', '3. Metodo'],
    ['2.Metodo', 2, 3, 'it', '3.Metodo'],
    ['II – Metodo', 2, 3, 'it', 'III – Metodo'],
    ['  4) Risultati', 4, 1, 'en', '  1) Risultati'],
    ['الفصل 2', 2, 3, 'ar', 'الفصل 3'],
  ])('%j from %i to %i (%s) gives %j', (title, old, next, lang, expected) => {
    expect(renumberTitle(title, old, next, lang)).toBe(expected);
  });

  it.each([
    ['Metodo', 1, 2, 'it'],
    ['Capitolo 7', 2, 3, 'it'],
    ['Capitolo 2', 0, 3, 'it'],
    ['Capitolo 2', 2, 0, 'it'],
    ['Capitolo 2', 2, 2, 'it'],
    ['Ventesimo capitolo', 20, 21, 'it'],
    ['2 Metodo', 2, 3, 'it'],
    ['Il secondo capitolo', 2, 3, 'it'],
    ['Capitolo secondo', 2, 3, 'fi'],
    ['ii. Metodo', 2, 3, 'it'],
  ])('%j from %i to %i (%s) is left alone', (title, old, next, lang) => {
    expect(renumberTitle(title, old, next, lang)).toBeNull();
  });
});

const ch = (id: string, title: string, numbered = true): Chapter => ({ id, title, numbered, content: { type: 'doc' } });

describe('renumberChapterTitles', () => {
  it('follows a move of chapters and keeps unchanged records', () => {
    const before = [ch('a', '1. Uno'), ch('b', '2. Due'), ch('c', '3. Tre')];
    const moved = [before[0], before[2], before[1]];
    const after = renumberChapterTitles(moved, chapterNumbers(before), 'it');
    expect(after.map((c) => c.title)).toEqual(['1. Uno', '2. Tre', '3. Due']);
    expect(after[0]).toBe(before[0]);
  });

  it('renames the survivor when the first numbered chapter is removed', () => {
    const before = [ch('i', 'Introduzione', false), ch('a', 'Capitolo primo'), ch('b', 'Capitolo secondo')];
    const after = renumberChapterTitles([before[0], before[2]], chapterNumbers(before), 'it');
    expect(after.map((c) => c.title)).toEqual(['Introduzione', 'Capitolo primo']);
  });

  it('rewrites translated titles in their own language', () => {
    const chapter: Chapter = {
      ...ch('b', 'Capitolo 2'),
      translations: { en: { title: 'Chapter two', titleHash: 'x', titleManual: false, blocks: {} }, de: { title: 'Kapitel 2', titleHash: 'y', titleManual: true, blocks: {} } },
    };
    const [after] = renumberChapterTitles([chapter], new Map([['b', 2]]), 'it');
    expect(after.title).toBe('Capitolo 1');
    expect(after.translations?.de.title).toBe('Kapitel 1');
    expect(after.translations?.en.title).toBe('Chapter two');
  });
});

import { describe, expect, it } from 'vitest';
import { createProject } from './newProject';
import { chapterLabel, DOC_LABELS, docLabel, documentLanguage } from './labels';

describe('document labels', () => {
  it('has a full table for each document language; only it and en carry pageOf and approved', () => {
    expect(Object.keys(DOC_LABELS)).toEqual(['it', 'en', 'de', 'es', 'fr', 'pt', 'zh', 'ja', 'ru', 'ar']);
    for (const [lang, table] of Object.entries(DOC_LABELS)) {
      const full = lang === 'it' || lang === 'en';
      expect(Object.keys(table), lang).toHaveLength(full ? 35 : 33);
      expect(Object.values(table).every((label) => label.trim() !== ''), lang).toBe(true);
    }
  });

  it.each([
    ['', 'chapter', 'Capitolo'],
    ['it-CH', 'ivi', 'Ivi'],
    ['pt-BR', 'bibliography', 'Referências'],
    ['FR', 'noDate', 's. d.'],
    ['de', 'approved', 'Approved'],
    ['ja', 'pageOf', 'page {i} of {n}'],
    ['nl', 'contents', 'Contents'],
    ['__proto__', 'and', 'and'],
    ['es', 'ibidem', 'Ibidem'],
    ['ar', 'attachedOriginal', 'المستند الأصلي مرفق دون تعديل'],
  ] as const)('docLabel(%j, %s) is %j', (lang, key, expected) => {
    expect(docLabel(lang, key)).toBe(expected);
  });

  it.each([
    ['it', 3, 'Capitolo 3'],
    ['', 1, 'Capitolo 1'],
    ['ru', 2, 'Глава 2'],
    ['zh-TW', 3, '第3章'],
    ['ja', 12, '第12章'],
    ['ko', 4, 'Chapter 4'],
  ] as const)('chapterLabel(%j, %d) is %j', (lang, n, expected) => {
    expect(chapterLabel(lang, n)).toBe(expected);
  });

  it('takes the document language of a per-language copy before the primary language', () => {
    const project = createProject({ languages: { primary: 'de', secondary: ['en'] } });
    expect(documentLanguage(project)).toBe('de');
    expect(documentLanguage({ meta: { ...project.meta, docLang: 'en' } })).toBe('en');
  });
});

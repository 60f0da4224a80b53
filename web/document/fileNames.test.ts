import { describe, expect, it } from 'vitest';
import { baseName, exportFileName, sanitizeFileName, thesisFolderName, titleSlug } from './fileNames';

describe('file names', () => {
  it.each([
    ['', 'Tesi'],
    ['   ', 'Tesi'],
    ['Capitolo 1: a/b', 'Capitolo 1- a-b'],
    ['a\\/:*?"<>|b', 'a-b'],
    ['  molti \t\n spazi  ', 'molti spazi'],
    ['..', '--'],
    ['.', '-'],
    ['???', '-'],
    ['...', '...'],
  ])('sanitizeFileName(%j) is %j', (name, expected) => {
    expect(sanitizeFileName(name)).toBe(expected);
  });

  it('never leaves a path component that names a folder itself or its parent', () => {
    for (const title of ['..', '.', ' .. ', '/', '\\..', '../..', '', '::']) {
      const name = sanitizeFileName(title);
      expect(name).not.toMatch(/^\.{0,2}$/);
      expect(name).not.toMatch(/[/\\]/);
    }
  });

  it('cuts at 100 characters without splitting a surrogate pair', () => {
    const name = sanitizeFileName('a'.repeat(99) + '😀'.repeat(5));
    expect(Array.from(name)).toHaveLength(100);
    expect(name.endsWith('😀')).toBe(true);
    expect(name).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/);
  });

  it('keeps long titles in scripts of several bytes within a file name of 255 bytes', () => {
    const bytes = (text: string) => new TextEncoder().encode(text).length;
    const title = sanitizeFileName('论文'.repeat(60));
    expect(bytes(`${title}.scriptor`)).toBeLessThanOrEqual(255);
    expect(title).toBe('论文'.repeat(40));
    const folder = thesisFolderName({ title: 'Диссертация '.repeat(12), author: 'Анна Петровна Иванова-Смирнова '.repeat(5) });
    expect(bytes(folder)).toBeLessThanOrEqual(255);
    expect(folder.startsWith(sanitizeFileName('Диссертация '.repeat(12)) + ' - Анна')).toBe(true);
    // The tag that keeps two theses apart is never the part cut off.
    const tagged = thesisFolderName({ title: 'Диссертация '.repeat(12), author: 'Анна Петровна Иванова-Смирнова '.repeat(5) }, 'xY_-9z');
    expect(bytes(tagged)).toBeLessThanOrEqual(255);
    expect(tagged.endsWith(' (xY_-9z)')).toBe(true);
  });

  it.each([
    [{ title: 'Tesi: il caso "Alfa"/Beta', author: 'Anna Rossi' }, 'Tesi- il caso -Alfa-Beta - Anna Rossi'],
    [{ title: 'Tesi: il caso "Alfa"/Beta', author: '' }, 'Tesi- il caso -Alfa-Beta'],
    [{ title: '', author: '' }, 'Tesi'],
    [{ title: '..', author: '  ' }, '--'],
    [{ title: '', author: 'Anna/Rossi' }, 'Tesi - Anna-Rossi'],
    [{ title: '...', author: '' }, '---'],
    [{ title: ' . . ', author: '' }, '- -'],
    [{ title: '...', author: '..' }, '... - --'],
  ])('thesisFolderName(%j) is %j', (meta, expected) => {
    expect(thesisFolderName(meta)).toBe(expected);
  });

  it.each([
    [{ title: 'Tesi', author: 'Anna Rossi' }, 'Ab3_-x', 'Tesi - Anna Rossi (Ab3_-x)'],
    [{ title: '..', author: '' }, 'Ab3_-x', '-- (Ab3_-x)'],
    [{ title: 'Tesi', author: '' }, '', 'Tesi'],
  ])('thesisFolderName(%j, %j) is %j', (meta, tag, expected) => {
    expect(thesisFolderName(meta, tag)).toBe(expected);
  });

  it.each([
    ['Perché è così?', 'Perche-e-cosi.scriptor'],
    ['', 'tesi.scriptor'],
    ['漢字 ★', 'tesi.scriptor'],
    ['  La   mia_tesi - 2025 ', 'La-mia_tesi---2025.scriptor'],
    ['x'.repeat(80), `${'x'.repeat(60)}.scriptor`],
  ])('exportFileName of %j is %j', (title, expected) => {
    expect(exportFileName({ meta: { title } }, 'scriptor')).toBe(expected);
  });

  it('titleSlug falls back to "tesi"', () => {
    expect(titleSlug('???')).toBe('tesi');
  });

  it.each([
    ['/home/anna/Tesi.scriptor', 'Tesi.scriptor'],
    ['C:\\Users\\anna\\Tesi.scriptor', 'Tesi.scriptor'],
    ['Tesi.scriptor', 'Tesi.scriptor'],
  ])('baseName(%j) is %j', (path, expected) => {
    expect(baseName(path)).toBe(expected);
  });
});

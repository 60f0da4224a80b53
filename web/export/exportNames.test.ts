import { describe, expect, it } from 'vitest';
import { createProject } from '../document/newProject';
import type { Project } from '../document/project';
import { languageExportFileName, sanitizeExportName, thesisLanguages } from './exportNames';

const bytes = (text: string) => new TextEncoder().encode(text).length;
const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

function thesis(title: string, secondary: string[] = []): Project {
  const project = createProject();
  return { ...project, meta: { ...project.meta, title, languages: { primary: 'it', secondary } } };
}

describe('export file names', () => {
  it.each([
    ['a/b:c?d', 'docx', 'a b c d.docx'],
    ['Capitolo 1: Metodi / Dati', 'md', 'Capitolo 1 Metodi Dati.md'],
    ['Titolo\u0007con\ncontrollo', 'txt', 'Titolo con controllo.txt'],
    ['Fine...  ', 'html', 'Fine.html'],
    ['', 'docx', 'Tesi.docx'],
    ['???', 'docx', 'Tesi.docx'],
    ['Cafe\u0301', 'txt', 'Café.txt'],
    ['x'.repeat(200), 'docx', `${'x'.repeat(120)}.docx`],
    // The cut lands on a space; stripping after the cut keeps it off the name.
    [`${'a'.repeat(119)} b`, 'docx', `${'a'.repeat(119)}.docx`],
    [`${'a'.repeat(118)}. .b`, 'docx', `${'a'.repeat(118)}.docx`],
  ])('a one-language thesis titled %j gives %j', (title, extension, expected) => {
    expect(languageExportFileName(thesis(title), 'it', extension)).toBe(expected);
  });

  it('names each language version with its own name of the language', () => {
    const project = thesis('La città', ['en', 'de']);
    expect(thesisLanguages(project)).toEqual(['it', 'en', 'de']);
    expect(thesisLanguages(project).map((lang) => languageExportFileName(project, lang, 'docx'))).toEqual([
      'La città - Italiano.docx', 'La città - English.docx', 'La città - Deutsch.docx',
    ]);
  });

  it.each([
    ['a one-language Chinese title', thesis('论文标题'.repeat(40)), 'it'],
    ['a Chinese title with a language suffix', thesis('论文标题'.repeat(40), ['ru']), 'ru'],
    ['emoji at the cut', thesis(`${'a'.repeat(119)}😀😀`), 'it'],
  ])('%s stays a name the shell can write, cut between characters', (_, project, lang) => {
    const name = languageExportFileName(project, lang, 'docx');
    // The atomic write puts the bytes beside the target under a longer extension first.
    expect(bytes(name)).toBeLessThanOrEqual(240);
    expect(name).not.toMatch(loneSurrogate);
    expect(name).not.toMatch(/[ .]\.docx$/);
  });

  it('cuts at 120 characters and the byte limit, whichever comes first', () => {
    expect(Array.from(sanitizeExportName('😀'.repeat(130)))).toHaveLength(60);
    expect(Array.from(sanitizeExportName('é'.repeat(130)))).toHaveLength(120);
  });
});

import { describe, expect, it } from 'vitest';
import { createProject, newChapter } from '../../document/newProject';
import type { DocNode, Project } from '../../document/project';
import { buildOutline } from '../../document/text';
import { translate } from '../../i18n';
import { typographyChecks } from './checks';
import { hashUnlockCode, isUsableUnlockCode, verifyUnlockCode } from './unlockCode';

const SALT = '0123456789abcdef'.repeat(2);

describe('unlock code', () => {
  it('hashes with the fixed prefix, so that codes of earlier files keep unlocking', async () => {
    expect(await hashUnlockCode('Città', SALT)).toBe('3b674fb0094f9875ed222d4e1ed61fa8c39b0cbab0d5155a6f47e4dd7c0af4f0');
  });

  it.each([
    ['surrounding spaces', '  Città \t', 'Città'],
    ['a combining accent against the composed letter', 'Citta\u0300', 'Citt\u00e0'],
  ])('treats %s as the same code', async (_case, typed, stored) => {
    const pinHash = await hashUnlockCode(stored, SALT);
    expect(await hashUnlockCode(typed, SALT)).toBe(pinHash);
    expect(await verifyUnlockCode(typed, SALT, pinHash)).toBe(true);
  });

  it('tells codes, salts and letter case apart', async () => {
    const pinHash = await hashUnlockCode('Città', SALT);
    expect(await verifyUnlockCode('città', SALT, pinHash)).toBe(false);
    expect(await verifyUnlockCode('Città', 'f'.repeat(32), pinHash)).toBe(false);
  });

  it.each([
    ['abcd', true],
    ['  abcd  ', true],
    ['abc', false],
    ['  abc   ', false],
    // Two letters with combining accents are two characters, not four.
    ['e\u0301e\u0301', false],
    ['🔑🔑🔑🔑', true],
  ])('%j is long enough: %s', (code, usable) => {
    expect(isUsableUnlockCode(code)).toBe(usable);
  });
});

const paragraph = (...content: DocNode[]): DocNode => ({ type: 'paragraph', content });
const words = (n: number): DocNode => ({ type: 'text', text: Array.from({ length: n }, (_, i) => `parola${i}`).join(' ') });
const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });

function checksOf(project: Project) {
  const targets = new Set(Object.keys(buildOutline(project.chapters).targets));
  return typographyChecks(project, translate, targets, new Set(project.sources.map((source) => source.id)));
}

describe('typography checks', () => {
  it('passes a complete thesis', () => {
    const project = createProject({ title: 'Tesi', author: 'Rossi', university: 'Pisa', supervisor: 'Bianchi' });
    const chapter = { ...newChapter('Metodo'), content: doc({ type: 'heading', attrs: { level: 2, id: 'h1' }, content: [words(3)] }, paragraph(words(40), { type: 'xref', attrs: { target: 'h1' } })) };
    project.chapters = [chapter];
    project.images = [{ id: 'img1', license: 'own' } as Project['images'][number]];
    project.sources = [{ id: 's1' } as Project['sources'][number]];
    chapter.content.content!.push({ type: 'figure', attrs: { id: 'f1', imageId: 'img1' } }, paragraph({ type: 'cite', attrs: { sourceId: 's1' } }));
    expect(checksOf(project)).toEqual([
      { ok: true, text: 'Tutte le figure hanno una licenza valida' },
      { ok: true, text: 'Tutti i rimandi interni sono validi' },
      { ok: true, text: 'Tutte le citazioni hanno la loro fonte' },
      { ok: true, text: 'Nessun capitolo vuoto' },
      { ok: true, text: 'Frontespizio completo' },
    ]);
  });

  it('names each fault in its fixed place', () => {
    const project = createProject({ title: 'Tesi', author: ' ', university: '', supervisor: '' });
    project.images = [{ id: 'unchecked', license: 'unknown' } as Project['images'][number]];
    project.chapters = [
      {
        ...newChapter('Lungo'),
        content: doc(
          paragraph(words(40), { type: 'xref', attrs: { target: 'gone' } }, { type: 'xref', attrs: { target: 'gone-too' } }),
          { type: 'figure', attrs: { id: 'f1' } },
          { type: 'figure', attrs: { id: 'f2', imageId: 'deleted' } },
          { type: 'figure', attrs: { id: 'f3', imageId: 'unchecked' } },
          { type: 'bulletList', content: [{ type: 'listItem', content: [paragraph({ type: 'cite', attrs: { sourceId: 'removed' } })] }] },
        ),
      },
      { ...newChapter('Breve'), content: doc(paragraph(words(28))) },
      { ...newChapter(''), content: doc() },
    ];
    expect(checksOf(project)).toEqual([
      { ok: false, text: '3 figure con licenza da verificare' },
      { ok: false, text: '2 rimandi interni non validi' },
      { ok: false, text: '1 citazioni di fonti eliminate' },
      { ok: false, text: 'Capitoli quasi vuoti: Breve, Senza titolo' },
      { ok: false, text: 'Dati del frontespizio mancanti: candidato/a, università, relatore' },
    ]);
  });
});

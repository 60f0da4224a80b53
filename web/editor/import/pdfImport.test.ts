import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Editor } from '@tiptap/core';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { importDocument, PDF_WITHOUT_TEXT_MESSAGE } from './importDocument';
import { openPdf } from './pdf';
import { importPdfIntoThesis, NO_TEXT_IN_RANGE, pageRange, type PdfImportChoice } from './pdfImport';
import { fixture } from './test-support';
import { setActiveEditor } from '../activeEditor';

vi.mock('./pdfjs', () => import('./test-support'));

async function importInto(name: string, choice: Partial<PdfImportChoice>) {
  const bytes = fixture(name);
  const pdf = await openPdf(bytes);
  const steps: string[] = [];
  await importPdfIntoThesis(
    pdf,
    { name, bytes },
    { mode: 'locked', first: 1, last: pdf.numPages, placement: 'chapter', ...choice },
    (text) => steps.push(text),
  );
  return steps;
}

beforeEach(() => {
  useAppStore.getState().load(createProject(), null);
});

describe('PDF into the open thesis', () => {
  it('attaches pages 3 and 4 of ten as locked pages in a new chapter', async () => {
    const steps = await importInto('tesi.pdf', { first: 3, last: 4 });
    const { project, currentChapterId } = useAppStore.getState();
    const [attachment] = project!.attachments;
    expect(attachment).toMatchObject({ name: 'tesi.pdf', pages: 10 });
    expect(attachment.sha256).toMatch(/^[0-9a-f]{64}$/);
    expect(attachment.pdf.length).toBeGreaterThan(fixture('tesi.pdf').length);
    expect(attachment.pageImages.map((image, i) => (image ? i + 1 : 0)).filter(Boolean)).toEqual([3, 4]);
    const chapter = project!.chapters[1];
    expect([chapter.id, chapter.title, chapter.numbered]).toEqual([currentChapterId, 'tesi', false]);
    expect(chapter.content.content).toEqual([
      { type: 'pdfPage', attrs: { attachmentId: attachment.id, page: 3 } },
      { type: 'pdfPage', attrs: { attachmentId: attachment.id, page: 4 } },
    ]);
    expect(steps).toEqual(['Preparo le pagine: 1 di 2', 'Preparo le pagine: 2 di 2', 'Allego il documento originale…']);
    expect(useAppStore.getState().toast?.text).toBe('2 pagine di «tesi.pdf» allegate, non modificabili');
  });

  it('puts the pages in a new chapter when the chapter at the cursor is read-only', async () => {
    const chain = vi.fn();
    setActiveEditor({ isEditable: false, isDestroyed: false, chain } as unknown as Editor);
    try {
      await importInto('tesi.pdf', { first: 1, last: 1, placement: 'cursor' });
      expect(chain).not.toHaveBeenCalled();
      expect(useAppStore.getState().project!.chapters[1].content.content).toHaveLength(1);
    } finally {
      setActiveEditor(null);
    }
  });

  it('integrates the text of a range as a numbered chapter', async () => {
    const steps = await importInto('tesi.pdf', { mode: 'text', first: 2, last: 3 });
    const chapter = useAppStore.getState().project!.chapters[1];
    expect(chapter.numbered).toBe(true);
    expect(chapter.content.content!.length).toBeGreaterThan(3);
    expect(useAppStore.getState().project!.attachments).toEqual([]);
    expect(steps).toEqual(['Leggo il testo…', 'Leggo il testo: pagina 1 di 2', 'Leggo il testo: pagina 2 di 2']);
  });

  it('refuses to integrate a scan and changes nothing', async () => {
    const before = useAppStore.getState().project;
    await expect(importInto('scansione.pdf', { mode: 'text' })).rejects.toThrow(NO_TEXT_IN_RANGE);
    expect(useAppStore.getState().project).toBe(before);
  });

  it.each([
    [true, 4, 2, [1, 10]],
    [false, 3, 4, [3, 4]],
    [false, 0, 99, [1, 10]],
    [false, 7, 2, [7, 7]],
    [false, NaN, NaN, [1, 1]],
  ])('all=%s from %s to %s reads pages %j', (all, from, to, expected) => {
    const { first, last } = pageRange(10, all, from, to);
    expect([first, last]).toEqual(expected);
  });
});

describe('PDF as a new document', () => {
  it('makes one numbered chapter named after the file', async () => {
    const { title, chapters } = await importDocument('Relazione.PDF', fixture('tesi.pdf'));
    expect([title, chapters.map((c) => [c.title, c.numbered])]).toEqual(['Relazione', [['Relazione', true]]]);
  });

  it('refuses a scan', async () => {
    await expect(importDocument('scansione.pdf', fixture('scansione.pdf'))).rejects.toThrow(PDF_WITHOUT_TEXT_MESSAGE);
  });
});

// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { importDocumentAction } from './importAction';
import { usePdfImport } from './pdfImportRequest';
import { fixture } from './test-support';

const picked = vi.hoisted(() => ({ file: null as null | { name: string; path: null; bytes: Uint8Array }, calls: 0 }));

vi.mock('../../document/fileAccess', () => ({
  openBinaryFile: async () => {
    picked.calls += 1;
    return picked.file;
  },
}));

// The page's image decoder stands in for the one a test environment lacks.
vi.mock('../imageFiles', async () => {
  const { useAppStore: store } = await import('../../document/store');
  return {
    addImageFile: async (name: string, bytes: Uint8Array, mime: string) =>
      store.getState().addImage({
        name, src: `data:${mime};base64,${bytes.length}`, width: 160, height: 90,
        license: 'unknown', author: '', sourceUrl: '', licenseUrl: '', licenseVerified: false,
      }),
  };
});

function pick(name: string, bytes: Uint8Array = fixture(name)) {
  picked.file = { name, path: null, bytes };
}

const frozenProject = () => ({ ...createProject(), frozen: { at: 1, salt: '0'.repeat(32), pinHash: '0'.repeat(64) } });

beforeEach(() => {
  useAppStore.getState().close();
  useAppStore.setState({ toast: null });
  usePdfImport.setState({ file: null });
  picked.calls = 0;
  picked.file = null;
});

describe('importing a document', () => {
  it('creates a thesis from a Word file and keeps its images', async () => {
    pick('tesi.docx');
    const project = await importDocumentAction({ newProjectFont: 'garamond' });
    expect(project?.meta).toMatchObject({ title: 'Il paesaggio agrario del Veneto orientale', font: 'garamond' });
    expect(project?.chapters.map((c) => c.title)).toContain('Metodo');
    expect(project?.images.map((i) => i.name).sort()).toEqual(['Filari lungo il canale', 'Mappa dei poderi']);
    const ids = new Set(project!.images.map((i) => i.id));
    const figures = JSON.stringify(project!.chapters.map((c) => c.content)).match(/"imageId":"[^"]+"/g);
    expect(figures?.map((f) => f.slice(11, -1)).every((id) => ids.has(id))).toBe(true);
    // Its text lives nowhere else yet: it counts as unsaved, so the autosave keeps it.
    expect(useAppStore.getState()).toMatchObject({ project, filePath: null, dirty: true });
    expect(useAppStore.getState().toast).toMatchObject({ text: 'Tesi creata da tesi.docx: 6 capitoli', kind: 'ok' });
  });

  it('appends the chapters to the open thesis', async () => {
    useAppStore.getState().load(createProject(), '/tesi.scriptor');
    pick('appunti.md');
    const project = await importDocumentAction();
    expect(project?.chapters.map((c) => c.title)).toEqual(['Introduzione', 'Primo capitolo', 'Conclusioni', 'Le origini', 'Conclusioni']);
    expect(useAppStore.getState().toast?.text).toBe('Importati 2 capitoli da appunti.md');
  });

  it('hands a PDF for the open thesis to its dialog', async () => {
    useAppStore.getState().load(createProject(), null);
    pick('tesi.pdf');
    await importDocumentAction();
    expect(usePdfImport.getState().file?.name).toBe('tesi.pdf');
    expect(useAppStore.getState().dialog).toBe('pdfImport');
    expect(useAppStore.getState().project?.chapters).toHaveLength(3);
  });

  it('refuses a frozen thesis before any file dialog opens', async () => {
    useAppStore.getState().load(frozenProject(), null);
    const before = useAppStore.getState().project;
    pick('tesi.docx');
    expect(await importDocumentAction()).toBeNull();
    expect(picked.calls).toBe(0);
    expect(useAppStore.getState().project).toBe(before);
    expect(useAppStore.getState().toast).toMatchObject({
      text: 'Importazione non riuscita: La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.',
      kind: 'error',
    });
  });

  it('closes the half-made thesis when the file cannot be read', async () => {
    pick('rotto.docx', new TextEncoder().encode('not a zip'));
    expect(await importDocumentAction()).toBeNull();
    expect(useAppStore.getState().project).toBeNull();
    expect(useAppStore.getState().toast?.kind).toBe('error');
  });

  it('leaves the open thesis unchanged when the import fails', async () => {
    useAppStore.getState().load(createProject(), null);
    const before = useAppStore.getState().project;
    pick('rotto.docx', new TextEncoder().encode('not a zip'));
    expect(await importDocumentAction()).toBeNull();
    expect(useAppStore.getState().project).toBe(before);
  });

  it('does nothing when the dialog is cancelled', async () => {
    expect(await importDocumentAction()).toBeNull();
    expect(useAppStore.getState()).toMatchObject({ project: null, toast: null });
  });
});

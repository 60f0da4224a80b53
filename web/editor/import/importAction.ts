// The whole road of "import a document": pick the file, then create a thesis from it or add its
// chapters to the open one; PDFs into an open thesis go through their own dialog.
import { openBinaryFile } from '../../document/fileAccess';
import type { Project } from '../../document/project';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { i18nMark, translate } from '../../i18n';
import { commitEditor } from '../activeEditor';
import { fileExtension, IMPORT_FILE_FILTER } from './importFormats';
import { openPdfImport } from './pdfImportRequest';

export const FROZEN_MESSAGE = i18nMark(
  'La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.',
);

export interface ImportOptions {
  /** Font of a thesis created from the document. */
  newProjectFont?: string;
}

const failureText = (error: unknown) =>
  translate('Importazione non riuscita: {msg}', { msg: translate(error instanceof Error ? error.message : String(error)) });

export async function importDocumentAction(options: ImportOptions = {}): Promise<Project | null> {
  const store = useAppStore.getState;
  // A frozen thesis takes nothing: say so before a file dialog opens for nothing.
  if (store().project?.frozen) {
    store().notify(failureText(new Error(FROZEN_MESSAGE)), 'error');
    return null;
  }
  commitEditor();
  const file = await openBinaryFile([IMPORT_FILE_FILTER]);
  if (!file) return null;

  const existing = store().project;
  let created = false;
  try {
    if (existing?.frozen) throw new Error(FROZEN_MESSAGE);
    if (existing && fileExtension(file.name) === 'pdf') {
      openPdfImport(file.name, file.bytes);
      return existing;
    }
    if (!existing) {
      store().load(createProject({ font: options.newProjectFont ?? 'times' }), null);
      created = true;
    }
    // The converters and their libraries load with the first import.
    const { importDocument } = await import('./importDocument');
    const result = await importDocument(file.name, file.bytes);
    const n = result.chapters.length;
    if (!created) {
      store().addChapters(result.chapters);
      store().notify(translate('Importati {n} capitoli da {file}', { n, file: file.name }));
    } else {
      // The store's copy, not the record created above: it now holds the document's images.
      const project = store().project!;
      store().load({ ...project, meta: { ...project.meta, title: result.title }, chapters: result.chapters }, null);
      // The document's text now lives only here until the thesis is saved.
      store().markUnsaved();
      store().notify(translate('Tesi creata da {file}: {n} capitoli', { file: file.name, n }));
    }
    return store().project;
  } catch (error) {
    if (created) store().close();
    store().notify(failureText(error), 'error');
    return null;
  }
}

// The formats of the export dialog. The app's wiring registers each format's writer: a file
// writer (loaded when first used) with its media type and save-dialog filter, or, for "pdf" and
// "pdfa", the paginated preview. A format without a writer in this build shows no card.
import type { Project } from '../document/project';
import type { FileFilter } from '../document/fileAccess';
import { i18nMark } from '../i18n';

export type ExportFormatId = 'pdf' | 'pdfa' | 'docx' | 'odt' | 'epub' | 'html' | 'md' | 'txt';

/** A writer of one language version of the thesis, prepared with `projectForExport`. */
export type ThesisWriter = (project: Project) => string | Uint8Array | Promise<string | Uint8Array>;

export interface FileWriter {
  kind: 'file';
  load: () => Promise<ThesisWriter>;
  mime: string;
  filter: FileFilter;
}

export interface PreviewWriter {
  kind: 'preview';
  /** The preview offers PDF/A as its first action. */
  pdfaFirst: boolean;
}

export type ExportWriter = FileWriter | PreviewWriter;

export interface ExportFormat {
  id: ExportFormatId;
  title: string;
  description: string;
}

export const fileWriter = (id: ExportFormatId, mime: string, filterName: string, load: () => Promise<ThesisWriter>): FileWriter => ({
  kind: 'file', load, mime, filter: { name: filterName, extensions: [id] },
});

const writers = new Map<ExportFormatId, ExportWriter>();

export function registerExportWriter(id: ExportFormatId, writer: ExportWriter): void {
  writers.set(id, writer);
}

export function exportWriter(id: ExportFormatId): ExportWriter | undefined {
  return writers.get(id);
}

export const EXPORT_FORMATS: readonly ExportFormat[] = [
  {
    id: 'pdf',
    title: i18nMark('PDF e stampa'),
    description: i18nMark('Anteprima impaginata con intestazioni e numeri di pagina reali, da salvare in PDF.'),
  },
  {
    id: 'pdfa',
    title: i18nMark('PDF/A (archiviazione)'),
    description: i18nMark('PDF/A-2b, il formato d’archivio chiesto dalle università per il deposito: caratteri incorporati, colori e metadati standard.'),
  },
  {
    id: 'docx',
    title: i18nMark('Word (.docx)'),
    description: i18nMark('Si apre in Word, Pages, LibreOffice e Google Docs. Indice, rimandi e intestazioni restano funzionanti.'),
  },
  {
    id: 'odt',
    title: i18nMark('LibreOffice (.odt)'),
    description: i18nMark('Il formato OpenDocument di LibreOffice e OpenOffice: titoli, note, immagini, elenchi e bibliografia.'),
  },
  {
    id: 'epub',
    title: i18nMark('eBook (.epub)'),
    description: i18nMark('Il formato standard degli eBook: si legge su Apple Books, Kobo, Calibre e si invia al Kindle. Testo che si adatta allo schermo.'),
  },
  {
    id: 'html',
    title: i18nMark('Sito web (.html)'),
    description: i18nMark('Un’unica pagina con indice laterale, immagini e video incorporati, pronta da pubblicare online.'),
  },
  {
    id: 'md',
    title: i18nMark('Markdown (.md)'),
    description: i18nMark('Testo strutturato per Pandoc, Obsidian, GitHub o la conversione in LaTeX.'),
  },
  {
    id: 'txt',
    title: i18nMark('Solo testo (.txt)'),
    description: i18nMark('Senza formattazione: utile per i controlli antiplagio e i conteggi.'),
  },
];

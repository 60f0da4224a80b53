// The PDF waiting in the import dialog of the open thesis.
import { create } from 'zustand';
import { useAppStore } from '../../document/store';

export interface PdfImportFile {
  name: string;
  bytes: Uint8Array;
}

export const usePdfImport = create<{ file: PdfImportFile | null }>(() => ({ file: null }));

export function openPdfImport(name: string, bytes: Uint8Array): void {
  usePdfImport.setState({ file: { name, bytes } });
  useAppStore.getState().openDialog('pdfImport');
}

export function clearPdfImport(): void {
  usePdfImport.setState({ file: null });
}

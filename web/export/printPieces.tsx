// The pieces of the print preview that the export dialog shows: the paginated preview itself
// and the thesis-language chooser it shares with the print dialog. The app's wiring registers
// them; without a preview the PDF cards are not offered, without a chooser the dialog exports
// the language the editor shows.
import type { ComponentType } from 'react';
import type { Project } from '../document/project';

export interface PrintSelection {
  chapters?: ReadonlySet<string>;
  front?: boolean;
  back?: boolean;
}

export interface PrintPreviewDialogProps {
  project: Project;
  onClose: () => void;
  title?: string;
  selection?: PrintSelection;
  lang?: string;
  languages?: string[];
  pdfaFirst?: boolean;
  onPdfA?: () => void;
}

export interface LanguageSelectProps {
  project: Project;
  /** A thesis language, or "all" when `allowAll` is set. */
  value: string;
  onChange: (value: string) => void;
  allowAll?: boolean;
}

export interface PrintPieces {
  PrintPreviewDialog: ComponentType<PrintPreviewDialogProps>;
  LanguageSelect: ComponentType<LanguageSelectProps>;
}

const pieces: Partial<PrintPieces> = {};

export function registerPrintPieces(added: Partial<PrintPieces>): void {
  Object.assign(pieces, added);
}

export function printPiece<K extends keyof PrintPieces>(name: K): PrintPieces[K] | undefined {
  return pieces[name];
}

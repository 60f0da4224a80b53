// Shows the one dialog named by the store's open-dialog id.
import { useEffect, type ComponentType } from 'react';
import { useAppStore, type DialogId } from '../document/store';
import { ThesisSettingsDialog } from '../document/thesisSettings/ThesisSettingsDialog';
import { PdfImportDialog } from '../editor/import';
import { LinkDialog } from '../editor/dialogs/LinkDialog';
import { VideoDialog } from '../editor/dialogs/VideoDialog';
import { XrefDialog } from '../editor/dialogs/XrefDialog';
import { AppSettingsDialog } from './AppSettingsDialog';

/** Dialogs shown while no thesis is open; every other one needs an open thesis. */
const WITHOUT_THESIS: ReadonlySet<DialogId> = new Set(['appSettings']);

// Each dialog's module adds its entry here; an id without an entry shows nothing.
const DIALOGS: Partial<Record<DialogId, ComponentType>> = {
  settings: ThesisSettingsDialog,
  appSettings: AppSettingsDialog,
  pdfImport: PdfImportDialog,
  link: LinkDialog,
  video: VideoDialog,
  xref: XrefDialog,
};

export function DialogRouter() {
  const dialog = useAppStore((state) => state.dialog);
  const hasThesis = useAppStore((state) => state.project !== null);
  const closeDialog = useAppStore((state) => state.closeDialog);
  const Dialog = dialog && (hasThesis || WITHOUT_THESIS.has(dialog)) ? DIALOGS[dialog] : undefined;
  // An id that shows nothing must not linger as an open dialog: Escape would stop leaving focus mode.
  useEffect(() => {
    if (dialog && !Dialog) closeDialog();
  }, [dialog, Dialog, closeDialog]);
  return Dialog ? <Dialog /> : null;
}

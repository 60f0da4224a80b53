// Shows the one dialog named by the store's open-dialog id.
import { Suspense, useEffect } from 'react';
import { useAppStore, type DialogId } from '../document/store';
import { DIALOGS } from './wiring';

/** Dialogs shown while no thesis is open; every other one needs an open thesis. */
const WITHOUT_THESIS: ReadonlySet<DialogId> = new Set(['appSettings']);

export function DialogRouter() {
  const dialog = useAppStore((state) => state.dialog);
  const hasThesis = useAppStore((state) => state.project !== null);
  const closeDialog = useAppStore((state) => state.closeDialog);
  const Dialog = dialog && (hasThesis || WITHOUT_THESIS.has(dialog)) ? DIALOGS[dialog] : undefined;
  // An id that shows nothing must not linger as an open dialog: Escape would stop leaving focus mode.
  useEffect(() => {
    if (dialog && !Dialog) closeDialog();
  }, [dialog, Dialog, closeDialog]);
  return Dialog ? (
    <Suspense fallback={null}>
      <Dialog />
    </Suspense>
  ) : null;
}

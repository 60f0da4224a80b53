// Shows the one dialog named by the store's open-dialog id.
import type { ComponentType } from 'react';
import { useAppStore } from '../document/store';

export const DIALOG_IDS = [
  'settings',
  'translationHelp',
  'appSettings',
  'export',
  'review',
  'imageImport',
  'imageEdit',
  'xref',
  'link',
  'video',
  'cite',
  'source',
  'stats',
  'typography',
  'unfreeze',
  'print',
  'quiz',
  'defense',
  'pdfImport',
  'surveys',
  'transcripts',
  'messaging',
] as const;

export type DialogId = (typeof DIALOG_IDS)[number];

/** Dialogs shown while no thesis is open; every other one needs an open thesis. */
const WITHOUT_THESIS: ReadonlySet<DialogId> = new Set(['appSettings']);

// Each dialog's module adds its entry here; an id without an entry shows nothing.
const DIALOGS: Partial<Record<DialogId, ComponentType>> = {};

export function DialogRouter() {
  const dialog = useAppStore((state) => state.dialog) as DialogId | null;
  const hasThesis = useAppStore((state) => state.project !== null);
  if (!dialog || (!hasThesis && !WITHOUT_THESIS.has(dialog))) return null;
  const Dialog = DIALOGS[dialog];
  return Dialog ? <Dialog /> : null;
}

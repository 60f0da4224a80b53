// The application's keyboard shortcuts: one key-down listener on the window.
import { useEffect } from 'react';
import { commitEditor } from '../editor/activeEditor';
import { insertFootnoteAtCursor } from '../editor/insertFootnote';
import { useAppStore } from '../document/store';
import { openThesis, saveThesis } from '../document/thesisFile';
import { frameFeature } from '../editor/frameFeatures';
import { isModalOpen } from '../ui/Modal';

interface Shortcut {
  key: string;
  shift?: boolean;
  needsThesis?: boolean;
  run: (shift: boolean) => void;
}

const store = () => useAppStore.getState();

// Tested in order; the first row that matches acts and suppresses the browser's own action.
const SHORTCUTS: Shortcut[] = [
  { key: ',', run: () => (store().project ? store().openDialog('settings', { tab: 'tesi' }) : store().openDialog('appSettings')) },
  { key: 'a', shift: true, needsThesis: true, run: () => store().setPanel('assistant') },
  {
    key: 's',
    run: (shift) => {
      if (store().project) void saveThesis(shift);
    },
  },
  { key: 'o', run: () => void openThesis() },
  {
    key: 'e',
    needsThesis: true,
    run: () => {
      commitEditor();
      store().openDialog('export');
    },
  },
  {
    key: 'p',
    needsThesis: true,
    run: () => {
      commitEditor();
      store().openDialog('print');
    },
  },
  { key: 'k', needsThesis: true, run: () => store().openDialog('link') },
  { key: 'f', shift: true, needsThesis: true, run: () => store().toggleFocus() },
  { key: 'c', shift: true, needsThesis: true, run: () => store().openDialog('cite') },
  { key: 'n', shift: true, needsThesis: true, run: insertFootnoteAtCursor },
  { key: 'l', shift: true, needsThesis: true, run: () => frameFeature('toggleReadAloud')?.() },
  { key: 'd', shift: true, needsThesis: true, run: () => frameFeature('toggleDictation')?.() },
];

function onEscape(): boolean {
  if (isModalOpen() || store().dialog) return false;
  if (frameFeature('speechActive')?.()) {
    frameFeature('stopSpeech')?.();
    return true;
  }
  if (store().focusMode) {
    store().toggleFocus();
    return true;
  }
  return false;
}

export function handleShortcut(event: KeyboardEvent): void {
  if (!event.ctrlKey && !event.metaKey) {
    if (event.key === 'Escape' && onEscape()) event.preventDefault();
    return;
  }
  const key = event.key.toLowerCase();
  const hasThesis = store().project !== null;
  const shortcut = SHORTCUTS.find(
    (row) => row.key === key && (!row.shift || event.shiftKey) && (!row.needsThesis || hasThesis),
  );
  if (!shortcut) return;
  event.preventDefault();
  shortcut.run(event.shiftKey);
}

export function useShortcuts(): void {
  useEffect(() => {
    window.addEventListener('keydown', handleShortcut);
    return () => window.removeEventListener('keydown', handleShortcut);
  }, []);
}

// Writes the autosave (and, on the desktop, the thesis's own file) 2 s after the last change.
import { useEffect } from 'react';
import { autosaveThesis, prepareAutosave } from '../document/autosave';
import { useAppStore } from '../document/store';

export const AUTOSAVE_DELAY_MS = 2000;
// After opening or saving, once the first screen of the thesis is drawn.
const PREPARE_DELAY_MS = 1000;

export function useAutosave(): void {
  const project = useAppStore((state) => state.project);
  const dirty = useAppStore((state) => state.dirty);
  const filePath = useAppStore((state) => state.filePath);

  useEffect(() => {
    // Every change restarts the wait; a save that clears the mark cancels it.
    if (!project || !dirty) return;
    const timer = window.setTimeout(() => {
      autosaveThesis(project).catch((error: unknown) => console.error('autosave', error));
    }, AUTOSAVE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [project, dirty, filePath]);

  useEffect(() => {
    if (!project || dirty) return;
    const timer = window.setTimeout(() => {
      prepareAutosave(project).catch((error: unknown) => console.error('autosave', error));
    }, PREPARE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [project, dirty]);
}

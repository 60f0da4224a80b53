// The window title and the before-unload rule follow the open thesis.
import { useEffect } from 'react';
import { writeAutosave } from '../document/autosave';
import { commitEditor } from '../editor/activeEditor';
import { useAppStore } from '../document/store';
import { useTranslate } from '../i18n';
import { isDesktopApp } from '../shell/platform';

export function useWindowTitle(): void {
  const t = useTranslate();
  const title = useAppStore((state) => state.project?.meta.title);
  const hasThesis = useAppStore((state) => state.project !== null);
  const dirty = useAppStore((state) => state.dirty);

  useEffect(() => {
    document.title = hasThesis ? `${dirty ? '• ' : ''}${title || t('Tesi senza titolo')} — Scriptor` : 'Scriptor';
  }, [hasThesis, title, dirty, t]);
}

/** Unsaved changes go to the autosave; a plain browser also asks before leaving the page. */
export function useBeforeUnload(): void {
  useEffect(() => {
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      commitEditor();
      const { project, dirty, filePath, crypto } = useAppStore.getState();
      if (!project || !dirty) return;
      writeAutosave(project, filePath, crypto).catch((error: unknown) => console.error('autosave', error));
      if (!isDesktopApp()) {
        event.preventDefault();
        event.returnValue = '';
      }
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, []);
}

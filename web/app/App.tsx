// The root of the front end and the application frame.
import { useEffect } from 'react';
import { loadAppSettings } from '../document/settings';
import { useAppStore } from '../document/store';
import { EditorContextMenu } from '../editor/EditorContextMenu';
import { useUiLanguage } from '../i18n';
import { CloseDialog } from './CloseDialog';
import { DialogRouter } from './DialogRouter';
import { LockDialogs } from './protection/LockDialogs';
import { StartScreen } from './StartScreen';
import { Toast } from './Toast';
import { startUpdateSchedule } from './update';
import { UpdateDialog } from './UpdateDialog';
import { useAutosave } from './useAutosave';
import { useBackgroundJobs } from './useBackgroundJobs';
import { useOpenFiles } from './useOpenFiles';
import { useShortcuts } from './useShortcuts';
import { useBeforeUnload, useWindowTitle } from './useWindowState';
import { Workspace } from './Workspace';

function Frame() {
  const hasThesis = useAppStore((state) => state.project !== null);
  const focusMode = useAppStore((state) => state.focusMode);

  useEffect(() => {
    void loadAppSettings();
  }, []);
  useEffect(() => startUpdateSchedule(), []);
  useBackgroundJobs();
  useAutosave();
  useShortcuts();
  useOpenFiles();
  useWindowTitle();
  useBeforeUnload();

  return (
    <div className={hasThesis && focusMode ? 'app-root focus' : 'app-root'}>
      {hasThesis ? <Workspace /> : <StartScreen />}
      <DialogRouter />
      <LockDialogs />
      <EditorContextMenu />
      <CloseDialog />
      <UpdateDialog />
      <Toast />
    </div>
  );
}

/** Re-creates the frame whenever the UI language changes. */
export function App() {
  const version = useUiLanguage((state) => state.version);
  return <Frame key={version} />;
}

// The root of the front end and the application frame.
import { useEffect, useState } from 'react';
import { useAppStore } from '../document/store';
import { EditorContextMenu } from '../editor/EditorContextMenu';
import { useUiLanguage } from '../i18n';
import { CloseDialog } from './CloseDialog';
import { DialogRouter } from './DialogRouter';
import { Modal } from '../ui/Modal';
import { LockDialogs } from './protection/LockDialogs';
import { StartScreen } from './StartScreen';
import { Toast } from './Toast';
import { UpdateDialog } from './UpdateDialog';
import { useAutosave } from './useAutosave';
import { useBackgroundJobs } from './useBackgroundJobs';
import { useOpenFiles } from './useOpenFiles';
import { useShortcuts } from './useShortcuts';
import { useBeforeUnload, useWindowTitle } from './useWindowState';
import { ViewBoundary, ViewFault } from './ViewBoundary';

type WorkspaceView = typeof import('./Workspace').Workspace;
let loadedWorkspace: WorkspaceView | null = null;

// The editor and its libraries load only once a thesis is open, so the start screen comes up
// sooner. Loaded by hand rather than through a suspense boundary: hiding and showing a mounted
// editor again would hand its effects an editor that was already taken down.
function useWorkspace(needed: boolean): WorkspaceView | null {
  const [workspace, setWorkspace] = useState(() => loadedWorkspace);
  useEffect(() => {
    if (!needed || workspace) return;
    let live = true;
    import('./Workspace')
      .then((module) => {
        loadedWorkspace = module.Workspace;
        if (live) setWorkspace(() => module.Workspace);
      })
      .catch((error: unknown) => console.error('workspace', error));
    return () => {
      live = false;
    };
  }, [needed, workspace]);
  return workspace;
}

function Frame() {
  const hasThesis = useAppStore((state) => state.project !== null);
  const focusMode = useAppStore((state) => state.focusMode);
  const dialog = useAppStore((state) => state.dialog);
  const Workspace = useWorkspace(hasThesis);

  useBackgroundJobs();
  useAutosave();
  useShortcuts();
  useOpenFiles();
  useWindowTitle();
  useBeforeUnload();

  return (
    <div className={hasThesis && focusMode ? 'app-root focus' : 'app-root'}>
      <ViewBoundary fallback={(error, retry) => <ViewFault error={error} retry={retry} />}>
        {!hasThesis ? <StartScreen /> : Workspace && <Workspace />}
      </ViewBoundary>
      <ViewBoundary resetKey={dialog} fallback={(error) => <DialogFault error={error} />}>
        <DialogRouter />
      </ViewBoundary>
      <LockDialogs />
      <EditorContextMenu />
      <CloseDialog />
      <UpdateDialog />
      <Toast />
    </div>
  );
}

function DialogFault({ error }: { error: Error }) {
  const closeDialog = useAppStore((state) => state.closeDialog);
  return (
    <Modal title="Scriptor" onClose={closeDialog}>
      <ViewFault error={error} />
    </Modal>
  );
}

/** Re-creates the frame whenever the UI language changes. */
export function App() {
  const version = useUiLanguage((state) => state.version);
  return <Frame key={version} />;
}

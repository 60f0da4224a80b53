// The working layout while a thesis is open: side menu, editor area and side panel.
import { useAppStore } from '../document/store';
import { ChapterEditor } from '../editor/ChapterEditor';
import { SidePanel } from '../editor/panels/SidePanel';
import { useTranslate } from '../i18n';
import { ProofPopover } from '../language/proofing/ProofPopover';
import { RepetitionPopover } from '../language/assistant/RepetitionPopover';
import { SideMenu } from './SideMenu';

export function Workspace() {
  const t = useTranslate();
  const focusMode = useAppStore((state) => state.focusMode);
  const toggleFocus = useAppStore((state) => state.toggleFocus);
  return (
    <div className="workspace">
      {!focusMode && <SideMenu />}
      <main className="editor-area">
        <ChapterEditor />
      </main>
      {!focusMode && <SidePanel />}
      <ProofPopover />
      <RepetitionPopover />
      {focusMode && (
        <button type="button" className="button focus-exit" onClick={toggleFocus}>
          {t('Esci dalla modalità concentrazione (Esc)')}
        </button>
      )}
    </div>
  );
}

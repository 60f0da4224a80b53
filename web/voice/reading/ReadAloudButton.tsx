// The toolbar's read-aloud button: while reading it stops, otherwise it offers what to read.
import { useEffect, useRef, useState } from 'react';
import type { Editor } from '@tiptap/core';
import { useEditorState } from '@tiptap/react';
import { Volume2 } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { ToolButton } from '../../editor/ToolButton';
import { useTranslate } from '../../i18n';
import { shortcutLabel } from '../../shell/platform';
import { startReadAloud, stopReadAloud } from './ui/readAloud';
import { useReadAloud, type ReadAloudScope } from './ui/readAloudStore';
import '../voice.css';

function MenuItem({ label, disabled, onPick }: { label: string; disabled?: boolean; onPick: () => void }) {
  return (
    // Pressing it leaves the editor's selection as it is, for "Il testo selezionato".
    <button type="button" role="menuitem" className="context-menu-item" disabled={disabled} onMouseDown={(event) => event.preventDefault()} onClick={onPick}>
      {label}
    </button>
  );
}

export function openVoiceSettings(): void {
  useAppStore.getState().openDialog('settings', { tab: 'voce' });
}

export function ReadAloudButton({ editor }: { editor: Editor }) {
  const t = useTranslate();
  const active = useReadAloud((s) => s.active);
  const hasSelection = useEditorState({ editor, selector: ({ editor: e }) => !e.state.selection.empty });
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', closeOutside);
    return () => document.removeEventListener('mousedown', closeOutside);
  }, [open]);

  const read = (scope: ReadAloudScope) => {
    setOpen(false);
    void startReadAloud(scope);
  };
  const title = `${t('Leggi ad alta voce')} (${shortcutLabel('⇧L')})`;

  return (
    <div className="voice-menu-anchor" ref={box}>
      <ToolButton title={title} label={t('Leggi')} active={active} expanded={open} onRun={() => (active ? stopReadAloud() : setOpen(!open))}>
        <Volume2 size={16} aria-hidden />
      </ToolButton>
      {open && (
        <div className="voice-menu context-menu" role="menu">
          <MenuItem label={t('Il testo selezionato')} disabled={!hasSelection} onPick={() => read('selection')} />
          <MenuItem label={t('Il capitolo aperto')} onPick={() => read('chapter')} />
          <MenuItem label={t('Tutta la tesi (dal capitolo aperto)')} onPick={() => read('thesis')} />
          <div className="context-menu-separator" role="separator" />
          <MenuItem
            label={t('Voce e velocità…')}
            onPick={() => {
              setOpen(false);
              openVoiceSettings();
            }}
          />
        </div>
      )}
    </div>
  );
}

// The toolbar's read-aloud button: while reading it stops, otherwise it offers what to read.
import { useEffect, useRef, useState } from 'react';
import type { Editor } from '@tiptap/core';
import { useEditorState } from '@tiptap/react';
import { Volume2 } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { shortcutLabel } from '../../shell/platform';
import { startReadAloud, stopReadAloud } from './ui/readAloud';
import { useReadAloud, type ReadAloudScope } from './ui/readAloudStore';
import '../voice.css';

/** Keeps the editor's selection when a toolbar control is pressed. */
export const keepSelection = (event: { preventDefault: () => void }) => event.preventDefault();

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
      <button
        type="button"
        className={`tool-button${active ? ' is-active' : ''}`}
        title={title}
        aria-label={title}
        aria-pressed={active}
        aria-haspopup="menu"
        aria-expanded={open}
        onMouseDown={keepSelection}
        onClick={() => (active ? stopReadAloud() : setOpen(!open))}
      >
        <Volume2 size={16} aria-hidden />
        <span className="tool-label">{t('Leggi')}</span>
      </button>
      {open && (
        <div className="voice-menu context-menu" role="menu">
          <button type="button" role="menuitem" className="context-menu-item" disabled={!hasSelection} onMouseDown={keepSelection} onClick={() => read('selection')}>
            {t('Il testo selezionato')}
          </button>
          <button type="button" role="menuitem" className="context-menu-item" onMouseDown={keepSelection} onClick={() => read('chapter')}>
            {t('Il capitolo aperto')}
          </button>
          <button type="button" role="menuitem" className="context-menu-item" onMouseDown={keepSelection} onClick={() => read('thesis')}>
            {t('Tutta la tesi (dal capitolo aperto)')}
          </button>
          <div className="context-menu-separator" role="separator" />
          <button
            type="button"
            role="menuitem"
            className="context-menu-item"
            onMouseDown={keepSelection}
            onClick={() => {
              setOpen(false);
              openVoiceSettings();
            }}
          >
            {t('Voce e velocità…')}
          </button>
        </div>
      )}
    </div>
  );
}

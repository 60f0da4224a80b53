// Inserts a citation of a source at the cursor, or changes the one being edited.
import { useState } from 'react';
import type { Editor } from '@tiptap/core';
import { Modal } from '../ui/Modal';
import { useAppStore } from '../document/store';
import type { Source } from '../document/project';
import { useTranslate } from '../i18n';
import { formatReference, inlineCitation, isNoteStyle, noteCitation } from '../export/citations';
import { sortSources, sourceLabel } from '../export/sources';
import { getActiveEditor } from '../editor/activeEditor';
import { Runs, useThesisStyle } from './ui/thesisStyle';
import './research.css';

interface CiteNode {
  pos: number;
  attrs: Record<string, unknown>;
}

function findCite(editor: Editor | null, id: string | null): CiteNode | null {
  if (!editor || !id) return null;
  let found: CiteNode | null = null;
  editor.state.doc.descendants((node, pos) => {
    if (found) return false;
    if (node.type.name === 'cite' && node.attrs.id === id) found = { pos, attrs: node.attrs };
    return true;
  });
  return found;
}

/** False when nothing could be written: no editor, or one that is read-only. */
function applyCitation(editor: Editor | null, cite: CiteNode | null, sourceId: string, locator: string): boolean {
  if (!editor || !editor.isEditable) return false;
  if (cite) {
    const { tr } = editor.state;
    editor.view.dispatch(tr.setNodeMarkup(cite.pos, undefined, { ...cite.attrs, sourceId, locator }));
    editor.commands.focus();
    return true;
  }
  return editor.chain().focus().insertCite(sourceId, locator).run();
}

export function CiteDialog() {
  const t = useTranslate();
  const editor = getActiveEditor();
  const sources = useAppStore((state) => state.project?.sources ?? []);
  const { closeDialog, openDialog, editingCiteId, editingSourceId } = useAppStore.getState();
  const styleId = useThesisStyle();
  const [cite] = useState(() => findCite(editor, editingCiteId));
  const [chosen, setChosen] = useState<string | null>(() => (cite?.attrs.sourceId as string | null) ?? editingSourceId ?? null);
  const [locator, setLocator] = useState(() => String(cite?.attrs.locator ?? ''));
  const [query, setQuery] = useState('');
  const newSource = () => openDialog('source', { sourceId: null });

  if (sources.length === 0) {
    return (
      <Modal
        title={t('Cita una fonte')}
        onClose={closeDialog}
        footer={
          <button type="button" className="button primary" onClick={newSource}>
            {t('Aggiungi la prima fonte')}
          </button>
        }
      >
        <p>{t('La bibliografia è vuota. Aggiungi una fonte (basta un DOI, un ISBN o un indirizzo web) e poi citala.')}</p>
      </Modal>
    );
  }

  const needle = query.trim().toLowerCase();
  const shown = sortSources(needle ? sources.filter((s) => `${sourceLabel(s)} ${s.container}`.toLowerCase().includes(needle)) : sources);
  const source: Source | undefined = sources.find((s) => s.id === chosen);
  const apply = (sourceId = chosen) => {
    if (!sourceId) return;
    applyCitation(editor, cite, sourceId, locator.trim());
    closeDialog();
  };
  const noteStyle = isNoteStyle(styleId);
  const footer = (
    <>
      <button type="button" className="button" onClick={newSource}>
        {t('Nuova fonte')}
      </button>
      <button type="button" className="button" onClick={closeDialog}>
        {t('Annulla')}
      </button>
      <button type="button" className="button primary" disabled={!chosen} onClick={() => apply()}>
        {cite ? t('Aggiorna') : t('Inserisci citazione')}
      </button>
    </>
  );
  return (
    <Modal title={cite ? t('Modifica citazione') : t('Cita una fonte')} onClose={closeDialog} footer={footer} wide>
      <div className="button-row">
        <input data-autofocus type="search" value={query} placeholder={t('Cerca per autore o titolo…')} aria-label={t('Cerca per autore o titolo…')} onChange={(e) => setQuery(e.target.value)} />
        <input
          type="text"
          value={locator}
          placeholder={t('Pagina (es. 23 o 23-25)')}
          aria-label={t('Pagina')}
          onChange={(e) => setLocator(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              apply();
            }
          }}
        />
      </div>
      <ul className="cite-list" role="listbox" aria-label={t('Fonti')}>
        {shown.map((s) => (
          <li
            key={s.id}
            role="option"
            aria-selected={s.id === chosen}
            className={s.id === chosen ? 'is-chosen' : undefined}
            tabIndex={0}
            onClick={() => setChosen(s.id)}
            onDoubleClick={() => apply(s.id)}
            // Reachable without a mouse: Space chooses, Enter cites as a double click does.
            onKeyDown={(e) => {
              if (e.key === ' ') setChosen(s.id);
              else if (e.key === 'Enter') apply(s.id);
              else return;
              e.preventDefault();
            }}
          >
            <Runs runs={formatReference(s, styleId)} />
          </li>
        ))}
      </ul>
      {source && (
        <div className="source-preview">
          <p className="muted small">{noteStyle ? t('In nota apparirà (prima citazione)') : t('Nel testo apparirà')}</p>
          <Runs runs={noteStyle ? noteCitation(source, locator.trim(), styleId, 'full') : inlineCitation(source, locator.trim(), styleId)} />
        </div>
      )}
    </Modal>
  );
}

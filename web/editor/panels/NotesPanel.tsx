// Quick notes: write them down, then drag or insert them into the text.
import { useState } from 'react';
import { CornerDownLeft, Pencil, Trash2 } from 'lucide-react';
import { useAppStore } from '../../document/store';
import type { Note } from '../../document/project';
import { uiLocale, useTranslate } from '../../i18n';
import { getActiveEditor } from '../activeEditor';
import { NOTE_MIME } from '../editorInput';
import { textToParagraphs } from '../pasteHtml';

/** Inserts a note at the cursor, one paragraph per non-blank line, and marks it used. */
export function insertNoteAtCursor(note: Note): void {
  const editor = getActiveEditor();
  const paragraphs = textToParagraphs(note.text);
  if (!editor || !editor.isEditable || paragraphs.length === 0) return;
  editor.chain().focus().insertContent(paragraphs).run();
  useAppStore.getState().updateNote(note.id, { used: true });
}

function NoteItem({ note }: { note: Note }) {
  const t = useTranslate();
  const { updateNote, removeNote } = useAppStore.getState();
  const [draft, setDraft] = useState<string | null>(null);
  const date = new Date(note.createdAt).toLocaleDateString(uiLocale(), { day: 'numeric', month: 'short' });
  if (draft !== null) {
    return (
      <li className="note-item is-editing">
        <textarea rows={3} value={draft} onChange={(e) => setDraft(e.target.value)} autoFocus />
        <div className="button-row">
          <button
            type="button"
            className="button small primary"
            onClick={() => {
              updateNote(note.id, { text: draft });
              setDraft(null);
            }}
          >
            {t('Salva')}
          </button>
          <button type="button" className="button small" onClick={() => setDraft(null)}>
            {t('Annulla')}
          </button>
        </div>
      </li>
    );
  }
  return (
    <li
      className={`note-item${note.used ? ' is-used' : ''}`}
      draggable
      onDragStart={(event) => {
        event.dataTransfer.setData(NOTE_MIME, note.id);
        event.dataTransfer.setData('text/plain', note.text);
        event.dataTransfer.effectAllowed = 'copy';
      }}
    >
      <p className="note-text" dir="auto">{note.text}</p>
      <div className="note-meta">
        <span className="muted small">
          {date}
          {note.used && ` · ${t('inserito')}`}
        </span>
        <span className="note-tools">
          <button type="button" className="icon-button" title={t('Inserisci nel testo')} aria-label={t('Inserisci nel testo')} onClick={() => insertNoteAtCursor(note)}>
            <CornerDownLeft size={14} aria-hidden />
          </button>
          <button type="button" className="icon-button" title={t('Modifica')} aria-label={t('Modifica')} onClick={() => setDraft(note.text)}>
            <Pencil size={14} aria-hidden />
          </button>
          <button type="button" className="icon-button" title={t('Elimina')} aria-label={t('Elimina')} onClick={() => removeNote(note.id)}>
            <Trash2 size={14} aria-hidden />
          </button>
        </span>
      </div>
    </li>
  );
}

export function NotesPanel() {
  const t = useTranslate();
  const notes = useAppStore((s) => s.project?.notes ?? []);
  const [text, setText] = useState('');
  const [showUsed, setShowUsed] = useState(false);
  const used = notes.filter((note) => note.used).length;
  const shown = showUsed ? notes : notes.filter((note) => !note.used);
  const add = () => {
    if (!text.trim()) return;
    // A refused note (frozen thesis) keeps what was written.
    if (useAppStore.getState().addNote(text.trim())) setText('');
  };
  return (
    <div className="notes-panel">
      <textarea
        rows={3}
        value={text}
        placeholder={t('Scrivi un appunto, un’idea, una citazione da inserire più avanti…')}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
            e.preventDefault();
            add();
          }
        }}
      />
      <button type="button" className="button primary" disabled={!text.trim()} onClick={add}>
        {t('Aggiungi appunto')}
      </button>
      <p className="muted small">
        {t('Trascina un appunto nel testo, oppure usa')} <CornerDownLeft size={12} aria-hidden /> {t('per inserirlo dove si trova il cursore.')}
      </p>
      {used > 0 && (
        <label className="checkbox">
          <input type="checkbox" checked={showUsed} onChange={(e) => setShowUsed(e.target.checked)} />
          {t('Mostra anche quelli già inseriti ({n})', { n: used })}
        </label>
      )}
      {shown.length === 0 ? (
        <p className="muted">{t('Nessun appunto. Quelli inseriti nel testo vengono nascosti automaticamente.')}</p>
      ) : (
        <ul className="note-list">
          {shown.map((note) => (
            <NoteItem key={note.id} note={note} />
          ))}
        </ul>
      )}
    </div>
  );
}

// The chapter's notes under the page: footnote texts are edited here, citations shown formatted.
import { memo, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Editor } from '@tiptap/core';
import { NodeSelection } from '@tiptap/pm/state';
import { Crosshair, Trash2 } from 'lucide-react';
import { useAppStore } from '../document/store';
import type { NoteEntry } from '../export/notes';
import { runsToText } from '../export/runs';
import { useTranslate } from '../i18n';
import { useNotesIndex } from './useNotesIndex';

/** Position of the footnote or cite node with that id, or null. */
export function findNotePos(editor: Editor, id: string): number | null {
  let found: number | null = null;
  editor.state.doc.descendants((node, pos) => {
    if (found !== null) return false;
    if ((node.type.name === 'footnote' || node.type.name === 'cite') && node.attrs.id === id) found = pos;
  });
  return found;
}

function selectNote(editor: Editor, id: string): void {
  const pos = findNotePos(editor, id);
  if (pos === null) return;
  editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, pos)).scrollIntoView());
  editor.view.focus();
}

function deleteNote(editor: Editor, id: string): void {
  const pos = findNotePos(editor, id);
  if (pos === null) return;
  const node = editor.state.doc.nodeAt(pos);
  if (node) editor.view.dispatch(editor.state.tr.delete(pos, pos + node.nodeSize));
}

// What each note field held when its height was last fitted to it.
const fittedValues = new WeakMap<HTMLTextAreaElement, string>();

/**
 * Fits note fields to their text, each growing with its content. The heights are freed, read and
 * set in three sweeps, so that the engine lays the page out once for all the fields rather than
 * once for each (a chapter of 2,000 notes would otherwise take minutes to show); a field whose
 * text was fitted already is left alone.
 */
export function fitNoteFields(fields: Iterable<HTMLTextAreaElement>): void {
  const changed = [...fields].filter((field) => fittedValues.get(field) !== field.value);
  for (const field of changed) field.style.height = 'auto';
  const heights = changed.map((field) => field.scrollHeight);
  changed.forEach((field, i) => {
    field.style.height = `${heights[i]}px`;
    fittedValues.set(field, field.value);
  });
}

/** storedText: the note as last committed; the field follows it while it is not being typed in. */
function FootnoteField({ editor, id, storedText, readOnly }: { editor: Editor; id: string; storedText: string; readOnly: boolean }) {
  const t = useTranslate();
  const [text, setText] = useState(storedText);
  const ref = useRef<HTMLTextAreaElement>(null);

  // Follow changes made elsewhere (undo in the text, another view) once they are committed.
  useEffect(() => {
    if (document.activeElement !== ref.current) setText(storedText);
  }, [storedText]);

  // Grows with its content as it changes; on showing, the notes list fits all its fields at once.
  const shown = useRef(false);
  useLayoutEffect(() => {
    if (shown.current && ref.current) fitNoteFields([ref.current]);
    shown.current = true;
  }, [text]);

  return (
    <textarea
      ref={ref}
      className="page-note-text"
      data-note-field={id}
      rows={1}
      value={text}
      placeholder={t('Testo della nota…')}
      readOnly={readOnly}
      onChange={(event) => {
        setText(event.target.value);
        const pos = findNotePos(editor, id);
        if (pos !== null) editor.view.dispatch(editor.state.tr.setNodeAttribute(pos, 'text', event.target.value));
      }}
    />
  );
}

// A row renders again only when its own entry changes: the chapter's page renders on every commit
// of the text, and with hundreds of notes redrawing them all held up the keys typed meanwhile.
const NoteRow = memo(function NoteRow({ editor, entry, readOnly }: { editor: Editor; entry: NoteEntry; readOnly: boolean }) {
  const t = useTranslate();
  return (
    <li className="page-note">
      <button type="button" className="page-note-number" title={t('Vai al richiamo nel testo')} onClick={() => selectNote(editor, entry.id)}>
        {entry.number}
      </button>
      {entry.kind === 'footnote' ? (
        <FootnoteField editor={editor} id={entry.id} storedText={runsToText(entry.text)} readOnly={readOnly} />
      ) : (
        <span
          className="page-note-cite"
          title={t('Doppio clic per cambiare fonte o pagina')}
          onDoubleClick={() => !readOnly && useAppStore.getState().openDialog('cite', { citeId: entry.id })}
        >
          {runsToText(entry.text)}
        </span>
      )}
      <span className="page-note-tools">
        <button type="button" className="icon-button" title={t('Vai al richiamo')} aria-label={t('Vai al richiamo')} onClick={() => selectNote(editor, entry.id)}>
          <Crosshair size={14} aria-hidden />
        </button>
        {!readOnly && (
          <button type="button" className="icon-button" title={t('Elimina la nota')} aria-label={t('Elimina la nota')} onClick={() => deleteNote(editor, entry.id)}>
            <Trash2 size={14} aria-hidden />
          </button>
        )}
      </span>
    </li>
  );
});

export function PageNotes({ editor, chapterId, readOnly }: { editor: Editor; chapterId: string; readOnly: boolean }) {
  const t = useTranslate();
  const entries = useNotesIndex((index) => index.byChapter.get(chapterId));
  const list = useRef<HTMLOListElement>(null);
  useLayoutEffect(() => {
    if (list.current) fitNoteFields(list.current.querySelectorAll<HTMLTextAreaElement>('textarea.page-note-text'));
  });
  if (!entries || entries.length === 0) return null;
  return (
    <section className="page-notes" aria-label={t('Note del capitolo')}>
      <ol ref={list}>
        {entries.map((entry) => (
          <NoteRow key={entry.id} editor={editor} entry={entry} readOnly={readOnly} />
        ))}
      </ol>
    </section>
  );
}

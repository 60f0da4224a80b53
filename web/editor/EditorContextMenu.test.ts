// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import { registerFrameFeatures } from './frameFeatures';
import { schemaExtensions } from './schema';
import { editorEntries, type MenuEntry } from './EditorContextMenu';

const store = () => useAppStore.getState();
const enabled = (entries: MenuEntry[]) => entries.flatMap((e) => (e === 'separator' || e.disabled ? [] : [e.label]));
const entry = (entries: MenuEntry[], label: string) => entries.find((e): e is Exclude<MenuEntry, 'separator'> => e !== 'separator' && e.label === label)!;

describe('the editor menu', () => {
  let editor: Editor;
  beforeEach(() => {
    store().load(createProject(), null);
    registerFrameFeatures({ toggleReadAloud: () => {}, toggleDictation: () => {} });
    editor = new Editor({
      extensions: schemaExtensions,
      content: '<p>Vedi <a href="https://www.comune.siena.it">il sito del comune</a> per i dati</p>',
    });
    // "il sito": inside the link.
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, 6, 13)));
  });
  afterEach(() => editor.destroy());

  it('offers only what a frozen thesis allows, and no success notice for a refused note', () => {
    store().freeze({ at: Date.now(), salt: '0'.repeat(32), pinHash: '0'.repeat(64) });
    const entries = editorEntries(editor);
    expect(enabled(entries)).toEqual([
      'Copia',
      'Seleziona tutto',
      'Apri il link',
      'Leggi ad alta voce la selezione',
      'Sinonimi e suggerimenti',
      'Aggiungi agli appunti',
      'Cerca sul web «il sito»',
    ]);
    entry(entries, 'Aggiungi agli appunti').run();
    expect(store().project!.notes).toEqual([]);
    expect(store().toast?.text).not.toBe('Aggiunto agli appunti');
  });

  it('adds the selection to the notes with a notice while the thesis is open for writing', () => {
    const entries = editorEntries(editor);
    expect(enabled(entries)).toEqual(expect.arrayContaining(['Taglia', 'Incolla', 'Grassetto', 'Modifica link…', 'Rimuovi link', 'Nota a piè di pagina', 'Detta qui']));
    entry(entries, 'Aggiungi agli appunti').run();
    expect(store().project!.notes.map((n) => n.text)).toEqual(['il sito']);
    expect(store().toast).toMatchObject({ text: 'Aggiunto agli appunti', kind: 'ok' });
  });
});

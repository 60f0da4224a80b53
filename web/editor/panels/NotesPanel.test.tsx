// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { setActiveEditor } from '../activeEditor';
import { schemaExtensions } from '../schema';
import { NotesPanel } from './NotesPanel';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const store = () => useAppStore.getState();

function type(field: HTMLTextAreaElement, text: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const button = (label: string) => [...container.querySelectorAll('button')].find((b) => (b.title || b.textContent) === label)!;
const click = (element: HTMLElement) => act(() => element.click());

describe('the notes panel', () => {
  let editor: Editor;
  beforeEach(() => {
    store().load(createProject(), null);
    editor = new Editor({ extensions: schemaExtensions, content: '<p>Testo</p>' });
    setActiveEditor(editor);
    act(() => root.render(<NotesPanel />));
  });
  afterEach(() => {
    act(() => root.render(null));
    setActiveEditor(null);
    editor.destroy();
  });

  it('inserts a note as one paragraph per non-blank line and then hides it', () => {
    type(container.querySelector('textarea')!, 'uno\n\ndue');
    click(button('Aggiungi appunto'));
    expect(container.querySelector('textarea')!.value).toBe('');
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    click(button('Inserisci nel testo'));
    expect(editor.state.doc.textBetween(0, editor.state.doc.content.size, '|')).toBe('Testo|uno|due');
    expect(store().project!.notes[0].used).toBe(true);
    expect(container.querySelector('.note-item')).toBeNull();
    expect(container.textContent).toContain('Mostra anche quelli già inseriti (1)');
  });

  it('keeps the written text when the frozen thesis refuses the note', () => {
    store().freeze({ at: Date.now(), salt: '0'.repeat(32), pinHash: '0'.repeat(64) });
    type(container.querySelector('textarea')!, 'idea da non perdere');
    click(button('Aggiungi appunto'));
    expect(store().project!.notes).toEqual([]);
    expect(container.querySelector('textarea')!.value).toBe('idea da non perdere');
  });
});

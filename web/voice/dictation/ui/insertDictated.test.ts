// @vitest-environment jsdom
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { afterEach, describe, expect, it } from 'vitest';
import { createProject, newChapter } from '../../../document/newProject';
import type { DocNode } from '../../../document/project';
import { useAppStore } from '../../../document/store';
import { setActiveEditor } from '../../../editor/activeEditor';
import { schemaExtensions } from '../../../editor/schema';
import { insertDictated } from './insertDictated';

let editor: Editor;
const doc = (...paragraphs: string[]): DocNode => ({
  type: 'doc',
  content: paragraphs.map((text) => ({ type: 'paragraph', content: text ? [{ type: 'text', text }] : [] })),
});

/** A thesis of two chapters; the first is open in the editor with the cursor at the end of `text`. */
function openWith(text: string) {
  const project = createProject({ title: 'Tesi' });
  project.chapters = [{ ...newChapter('Uno'), content: doc(text) }, { ...newChapter('Due'), content: doc('Altro capitolo.') }];
  useAppStore.getState().load(project, null);
  editor = new Editor({ extensions: schemaExtensions, content: doc(text) });
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.atEnd(editor.state.doc)));
  setActiveEditor(editor);
}

const paragraphs = () => editor.state.doc.children.map((block) => block.textContent);

afterEach(() => {
  setActiveEditor(null);
  editor.destroy();
  useAppStore.getState().close();
});

describe('insertDictated', () => {
  it.each([
    ['a capital after a full stop', 'Fine.', 'ciao a tutti', 'it', 'Fine. Ciao a tutti'],
    ['a capital at the start of a block', '', 'inizio', 'it', 'Inizio'],
    ['"Il" inside a sentence becomes "il"', 'Prima parte', 'Il resto', 'it', 'Prima parte il resto'],
    ['a German noun keeps its capital', 'Wir sehen', 'Häuser am Fluss', 'de', 'Wir sehen Häuser am Fluss'],
    ['English "I\'m" stays', 'and then', "I'm sure", 'en', "and then I'm sure"],
    ['an acronym stays', 'secondo la', 'UE tutto bene', 'it', 'secondo la UE tutto bene'],
    ['no space before a comma', 'parola', ', poi', 'it', 'parola, poi'],
    ['no space after a space', 'parola ', 'poi', 'it', 'parola poi'],
    ['Chinese without a space', '我们的', '研究', 'zh', '我们的研究'],
  ])('%s', (_, before, text, language, expected) => {
    openWith(before);
    insertDictated(text, language);
    expect(paragraphs()).toEqual([expected]);
  });

  it('splits the block at each line break, and leaves blank text alone', () => {
    openWith('Primo.');
    insertDictated('Secondo.\nterzo', 'it');
    insertDictated('  ', 'it');
    expect(paragraphs()).toEqual(['Primo. Secondo.', 'Terzo']);
  });

  it('keeps markup-like text as text', () => {
    openWith('');
    insertDictated('<b>tre</b> < quattro', 'it');
    expect(paragraphs()).toEqual(['<b>tre</b> < quattro']);
  });

  it('puts words spoken before a chapter switch at the end of their own chapter', () => {
    openWith('Testo.');
    const [first, second] = useAppStore.getState().project!.chapters;
    useAppStore.getState().selectChapter(second.id);
    insertDictated('ultime parole\ne poi', 'it', first.id);
    const stored = useAppStore.getState().project!.chapters;
    expect(stored[0].content.content!.map((block) => block.content?.[0]?.text)).toEqual(['Testo.', 'Ultime parole', 'E poi']);
    expect(stored[1].content).toEqual(second.content);
    expect(paragraphs()).toEqual(['Testo.']);
  });
});

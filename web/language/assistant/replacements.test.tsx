// @vitest-environment jsdom
// Every replacement the proofreading and the assistant offer acts on a range found earlier: these
// check that a stale range, a read-only editor and a repeated sentence never put text in the wrong place.
import { Editor, type JSONContent } from '@tiptap/core';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { getAppSettings } from '../../document/settings';
import { setActiveEditor } from '../../editor/activeEditor';
import { schemaExtensions } from '../../editor/schema';
import { useTestSettings } from '../testing/settings';
import type { Issue } from '../issue';
import { ProofPopover } from '../proofing/ProofPopover';
import { documentTextMaps } from '../proofing/ui/textMap';
import { INITIAL_ASSISTANT_STATE, useAssistant } from '../proofing/ui/useAssistant';
import { applySuggestion, replaceInParagraph } from './ui/assistantContext';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let editor: Editor;
let root: Root;
let host: HTMLElement;

const para = (...content: (string | JSONContent)[]): JSONContent => ({
  type: 'paragraph',
  content: content.map((part) => (typeof part === 'string' ? { type: 'text', text: part } : part)),
});

function show(...paragraphs: JSONContent[]) {
  editor = new Editor({ extensions: schemaExtensions, content: { type: 'doc', content: paragraphs } });
  setActiveEditor(editor);
}

const texts = () => documentTextMaps(editor.state.doc).map((map) => map.text);

/** The document range of the first occurrence of a text. */
function rangeOf(text: string, nth = 0) {
  let seen = 0;
  for (const map of documentTextMaps(editor.state.doc)) {
    for (let at = map.text.indexOf(text); at !== -1; at = map.text.indexOf(text, at + 1)) {
      if (seen++ === nth) return { from: map.positions[at] as number, to: (map.positions[at + text.length - 1] as number) + 1 };
    }
  }
  throw new Error(text);
}

beforeEach(() => {
  useTestSettings({});
  useAssistant.setState(INITIAL_ASSISTANT_STATE);
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  setActiveEditor(null);
  editor.destroy();
});

const issue = (replacements: string[]): Issue => ({ offset: 0, length: 5, message: 'Parola sconosciuta', short: '', replacements, kind: 'spelling', ruleId: 'R' });

function openPopover(word: string, replacements: string[]) {
  const { from, to } = rangeOf(word);
  act(() => useAssistant.setState({ popover: { x: 10, y: 10, from, to, issue: issue(replacements), word } }));
  act(() => root.render(<ProofPopover />));
}

const buttons = () => Array.from(host.querySelectorAll('button'));
const button = (label: string) => buttons().find((b) => b.textContent === label)!;
const click = (element: Element) => act(() => element.dispatchEvent(new MouseEvent('click', { bubbles: true })));

describe('the proofreading popover', () => {
  it('replaces the marked word and closes; an empty replacement deletes it', () => {
    show(para('Un erore qui, un altro erore.'));
    openPopover('erore', ['errore', '']);
    expect(buttons().map((b) => b.textContent)).toEqual(['errore', '(elimina)', 'Aggiungi al dizionario', 'Ignora', 'Assistente']);
    click(button('errore'));
    expect(texts()).toEqual(['Un errore qui, un altro erore.']);
    expect(useAssistant.getState().popover).toBeNull();
    openPopover('erore', ['errore', '']);
    click(button('(elimina)'));
    expect(texts()).toEqual(['Un errore qui, un altro .']);
  });

  it('adds the word to the personal dictionary once', () => {
    show(para('Un Rossini qui.'));
    openPopover('Rossini', []);
    click(button('Aggiungi al dizionario'));
    openPopover('Rossini', []);
    click(button('Aggiungi al dizionario'));
    expect(getAppSettings().personalWords).toEqual(['Rossini']);
  });

  it('shows the message as text, never as markup', () => {
    show(para('Un erore.'));
    const { from, to } = rangeOf('erore');
    act(() => useAssistant.setState({ popover: { x: 0, y: 0, from, to, issue: { ...issue([]), message: '<img src=x onerror=alert(1)>' }, word: 'erore' } }));
    act(() => root.render(<ProofPopover />));
    expect(host.querySelector('img')).toBeNull();
    expect(host.textContent).toContain('<img src=x onerror=alert(1)>');
  });
});

describe('replacing what has moved or may not change', () => {
  it.each([
    ['an edit before the word', () => editor.commands.insertContentAt(1, 'Poi ')],
    ['the word edited', () => editor.commands.insertContentAt(rangeOf('erore').from + 2, 'r')],
    ['the paragraph replaced by a background refresh', () => editor.commands.setContent({ type: 'doc', content: [para('Un testo diverso, tutto nuovo.')] })],
  ])('the popover changes nothing after %s, and closes', (_name, move) => {
    show(para('Un erore qui.'));
    openPopover('erore', ['errore']);
    const before = () => texts();
    act(() => void move());
    const moved = before();
    click(button('errore'));
    expect(texts()).toEqual(moved);
    expect(useAssistant.getState().popover).toBeNull();
  });

  it('disables every replacement while the editor is read-only, and changes nothing', () => {
    show(para('Un erore qui.'));
    editor.setEditable(false, false);
    openPopover('erore', ['errore', '']);
    expect([button('errore').disabled, button('(elimina)').disabled, button('Ignora').disabled]).toEqual([true, true, false]);
    const map = documentTextMaps(editor.state.doc)[0];
    expect(replaceInParagraph(map, 3, 8, 'errore')).toBe(false);
    expect(applySuggestion(editor, { sentence: 'Un erore qui.', suggestion: 'Un errore qui.', ...rangeOf('Un erore qui.') })).toBe(false);
    expect(texts()).toEqual(['Un erore qui.']);
  });

  it.each([
    ['a synonym on a paragraph that moved since', (map: ReturnType<typeof documentTextMaps>[0]) => {
      editor.commands.insertContentAt(1, 'Ecco: ');
      return replaceInParagraph(map, 3, 8, 'errore');
    }],
    ['a span across a footnote', (map: ReturnType<typeof documentTextMaps>[0]) => replaceInParagraph(map, 0, map.text.length, 'Tutto nuovo.')],
  ])('refuses %s', (_name, replace) => {
    show(para('Un erore qui', { type: 'footnote', attrs: { text: 'n' } }, '.'));
    const map = documentTextMaps(editor.state.doc)[0];
    const before = texts();
    expect(replace(map)).toBe(false);
    expect(texts().length).toBe(before.length);
    expect(texts()[0]).not.toContain('errore');
  });
});

describe('applying a suggestion card', () => {
  const sentence = 'Il dato è chiaro.';
  const suggestion = 'Il dato risulta chiaro.';

  it('applies at its recorded range even when the same sentence stands earlier', () => {
    show(para(sentence), para(`Poi. ${sentence}`));
    expect(applySuggestion(editor, { sentence, suggestion, ...rangeOf(sentence, 1) })).toBe(true);
    expect(texts()).toEqual([sentence, `Poi. ${suggestion}`]);
  });

  it('looks the sentence up when its recorded range no longer holds it', () => {
    show(para('Prima.'), para(sentence));
    const card = { sentence, suggestion, ...rangeOf(sentence) };
    editor.commands.insertContentAt(1, 'Molto ');
    expect(applySuggestion(editor, card)).toBe(true);
    expect(texts()).toEqual(['Molto Prima.', suggestion]);
  });

  it('changes nothing when the sentence is gone or crosses a note', () => {
    show(para('Il dato', { type: 'footnote', attrs: { text: 'n' } }, ' è chiaro.'));
    expect(applySuggestion(editor, { sentence, suggestion, from: 1, to: 1 + sentence.length })).toBe(false);
    expect(applySuggestion(editor, { sentence: 'Altro.', suggestion, from: -1, to: -1 })).toBe(false);
    expect(texts()).toEqual(['Il dato  è chiaro.']);
  });
});

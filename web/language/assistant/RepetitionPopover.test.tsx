// @vitest-environment jsdom
import { Editor } from '@tiptap/core';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { setActiveEditor } from '../../editor/activeEditor';
import { schemaExtensions } from '../../editor/schema';
import { INITIAL_ASSISTANT_STATE, useAssistant } from '../proofing/ui/useAssistant';
import { useTestSettings } from '../testing/settings';
import { filterAlternatives, RepetitionPopover } from './RepetitionPopover';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const PAGE = '== {{-it-}} ==\n{{-sin-}}\n* [[procedimento]], [[sistema]], [[Metodo]], [[ procedura ]]\n';
let root: Root;
let host: HTMLElement;
let editor: Editor;

beforeEach(() => {
  window.__SCRIPTOR__ = {
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      if (name !== 'http_request') return null;
      const page = new URL(String(args.url)).searchParams.get('page') ?? '';
      const body = page === 'metodo' ? { parse: { title: page, pageid: 1, wikitext: PAGE } } : { error: { code: 'missingtitle', info: 'missing' } };
      return { status: 200, body: JSON.stringify(body), location: null };
    },
    listen: async () => () => undefined,
  } as typeof window.__SCRIPTOR__;
  useTestSettings({});
  const project = createProject();
  useAppStore.getState().load({ ...project, meta: { ...project.meta, languages: { primary: 'it', secondary: [] } } }, null);
  useAssistant.setState(INITIAL_ASSISTANT_STATE);
  editor = new Editor({ extensions: schemaExtensions, content: '<p>Metodo chiaro. Il metodo conta.</p>' });
  setActiveEditor(editor);
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  setActiveEditor(null);
  editor.destroy();
  delete window.__SCRIPTOR__;
});

const open = async (kind: 'word' | 'phrase', surface: string, from = 1) => {
  act(() => useAssistant.setState({ repeatPopover: { x: 0, y: 0, from, to: from + surface.length, kind, key: kind === 'word' ? 'metodo' : 'p0', surface, count: 2 } }));
  await act(async () => root.render(<RepetitionPopover />));
  await vi.waitFor(() => expect(host.textContent).not.toContain('Cerco alternative…'));
};
const choices = () => Array.from(host.querySelectorAll('.mark-popover-choices button')).map((b) => b.textContent);
const click = (label: string) => act(() => Array.from(host.querySelectorAll('button')).find((b) => b.textContent === label)!.dispatchEvent(new MouseEvent('click', { bubbles: true })));

describe('the repetition popover', () => {
  it.each([
    [['  sistema ', 'Sistema', 'metodo', '', 'x'.repeat(80), 'procedura'], new Set<string>(), ['sistema', 'procedura']],
    [['sistema', 'procedura'], new Set(['procedura']), ['sistema']],
  ])('filters %o (used %o) to %o', (candidates, used, expected) => {
    expect(filterAlternatives(candidates, 'Metodo', used)).toEqual(expected);
  });

  it('offers Wiktionary’s synonyms, keeps the capital, and does not offer a used one again', async () => {
    await open('word', 'Metodo');
    expect(host.textContent).toContain('«Metodo» ripetuta 2 volte');
    expect(choices()).toEqual(['procedimento', 'sistema', 'procedura']);
    click('procedimento');
    expect(editor.getText()).toBe('Procedimento chiaro. Il metodo conta.');
    expect(useAssistant.getState().repeatPopover).toBeNull();
    await open('word', 'metodo', 27);
    expect(choices()).toEqual(['sistema', 'procedura']);
  });

  it('changes nothing when the marked text has changed meanwhile', async () => {
    await open('word', 'Metodo');
    act(() => void editor.commands.insertContentAt(1, 'Un '));
    click('sistema');
    expect(editor.getText()).toBe('Un Metodo chiaro. Il metodo conta.');
    expect(useAssistant.getState().repeatUsed.size).toBe(0);
  });

  it('says a phrase needs an AI when none is connected, and forgets a key on request', async () => {
    await open('phrase', 'Metodo chiaro.');
    expect(host.textContent).toContain('Per riformulare le frasi serve un servizio di IA.');
    click('Non evidenziare più');
    expect([...useAssistant.getState().repeatIgnored]).toEqual(['it|p0']);
  });
});

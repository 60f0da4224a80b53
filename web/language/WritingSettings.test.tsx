// @vitest-environment jsdom
import { Editor } from '@tiptap/core';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getAppSettings } from '../document/settings';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import { setActiveEditor } from '../editor/activeEditor';
import { schemaExtensions } from '../editor/schema';
import { languageToolAnswer } from '../tests/browser/languageToolFake.mjs';
import { AssistantPanel } from './assistant/AssistantPanel';
import { PROOF_AFTER_SETTINGS_MS, PROOF_FIRST_PASS_MS, ProofreadExtension, proofreadPluginKey } from './proofing/ui/proofread';
import { INITIAL_ASSISTANT_STATE, useAssistant } from './proofing/ui/useAssistant';
import { useTestSettings } from './testing/settings';
import { WritingSettings } from './WritingSettings';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;

beforeEach(() => {
  window.__SCRIPTOR__ = {
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      if (name !== 'http_request') return null;
      const form = new URLSearchParams(String(args.body));
      return { status: 200, body: JSON.stringify(languageToolAnswer(form.get('text') ?? '', 'it')), location: null };
    },
    listen: async () => () => undefined,
  } as typeof window.__SCRIPTOR__;
  useTestSettings({ ltServer: 'http://127.0.0.1:9' });
  useAssistant.setState(INITIAL_ASSISTANT_STATE);
  const project = createProject();
  useAppStore.getState().load({ ...project, meta: { ...project.meta, languages: { primary: 'it', secondary: [] } } }, null);
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  delete window.__SCRIPTOR__;
});

const render = (element: React.ReactElement) => act(() => root.render(element));
const byText = (text: string) => Array.from(host.querySelectorAll<HTMLElement>('button, summary, label')).find((el) => el.textContent?.includes(text))!;
const click = (element: Element) => act(() => element.dispatchEvent(new MouseEvent('click', { bubbles: true })));

function typeInto(input: HTMLInputElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('the writing settings tab', () => {
  it('shows the LanguageTool server only for that checker, and keeps what was typed', () => {
    render(<WritingSettings />);
    const server = () => host.querySelector<HTMLInputElement>('details input');
    expect(server()?.placeholder).toBe('https://api.languagetool.org');
    typeInto(server()!, 'http://127.0.0.1:8081');
    typeInto(host.querySelectorAll<HTMLInputElement>('details input')[2], 'chiave');
    for (const choice of ['Dizionari personalizzati', 'Correttore del sistema', 'Spento']) {
      click(byText(choice));
      expect(server()).toBeNull();
    }
    click(byText('LanguageTool (consigliato)'));
    expect(server()?.value).toBe('http://127.0.0.1:8081');
    expect(getAppSettings()).toMatchObject({ spellcheck: 'languagetool', ltServer: 'http://127.0.0.1:8081', ltKey: 'chiave' });
    expect(host.querySelectorAll<HTMLInputElement>('details input')[2].type).toBe('password');
  });

  it('removes personal words one by one and says when none is left', () => {
    useTestSettings({ personalWords: ['Rossini', 'Verdi'] });
    render(<WritingSettings />);
    click(host.querySelector('.personal-word[title="Togli"]')!);
    expect(getAppSettings().personalWords).toEqual(['Verdi']);
    expect(host.textContent).not.toContain('Ancora nessuna parola.');
    click(host.querySelector('.personal-word')!);
    expect(getAppSettings().personalWords).toEqual([]);
    expect(host.textContent).toContain('Ancora nessuna parola.');
  });

  it('hides the AI setup once a key-less local service and a model are chosen, and enables its choice', () => {
    render(<WritingSettings />);
    const setupShown = () => host.textContent!.includes('Nessun servizio di IA collegato.');
    const option = (value: string) => host.querySelector<HTMLOptionElement>(`option[value="${value}"]`)!;
    expect([setupShown(), option('openai').disabled, option('claude').disabled]).toEqual([true, true, true]);
    click(byText('Ollama'));
    expect([setupShown(), option('openai').disabled, option('claude').disabled]).toEqual([false, false, true]);
  });

  it('switching the checker off clears the marks at the next pass, and the assistant says so', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const editor = new Editor({ extensions: [...schemaExtensions, ProofreadExtension.configure({ getLang: () => 'it' })], content: '<p>Un erore qui.</p>' });
    setActiveEditor(editor);
    try {
      await vi.advanceTimersByTimeAsync(PROOF_FIRST_PASS_MS + 10);
      expect(proofreadPluginKey.getState(editor.state)!.find()).toHaveLength(1);
      render(<WritingSettings />);
      click(byText('Spento'));
      await vi.advanceTimersByTimeAsync(PROOF_AFTER_SETTINGS_MS);
      expect(proofreadPluginKey.getState(editor.state)!.find()).toEqual([]);
      render(<AssistantPanel />);
      expect(host.querySelector('.assistant-status')?.textContent).toBe('Correttore spento');
    } finally {
      vi.useRealTimers();
      setActiveEditor(null);
      editor.destroy();
    }
  });
});

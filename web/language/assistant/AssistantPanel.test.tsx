// @vitest-environment jsdom
import { Editor } from '@tiptap/core';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { AppSettings } from '../../document/settings';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { setActiveEditor } from '../../editor/activeEditor';
import { schemaExtensions } from '../../editor/schema';
import { INITIAL_ASSISTANT_STATE, useAssistant } from '../proofing/ui/useAssistant';
import { useTestSettings } from '../testing/settings';
import { AssistantPanel } from './AssistantPanel';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
let editor: Editor;

const PARAGRAPH = 'La ricerca raccoglie dati nelle scuole primarie della regione per tre anni consecutivi. Poi li confronta.';
const AI_BUTTONS = ['Sinonimi, contrari e modi di dire con l’IA', 'Come migliorare la frase', 'Come rafforzare il concetto del paragrafo'];

beforeEach(() => {
  const project = createProject();
  useAppStore.getState().load({ ...project, meta: { ...project.meta, languages: { primary: 'pt', secondary: [] } } }, null);
  useAssistant.setState(INITIAL_ASSISTANT_STATE);
  editor = new Editor({ extensions: schemaExtensions, content: `<p>${PARAGRAPH}</p>` });
  editor.commands.setTextSelection(6);
  setActiveEditor(editor);
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  setActiveEditor(null);
  editor.destroy();
});

const labels = () => Array.from(host.querySelectorAll('button')).map((b) => b.textContent?.trim());
const render = (settings: Partial<AppSettings>) => {
  useTestSettings(settings);
  act(() => root.render(<AssistantPanel />));
};

describe('the assistant panel', () => {
  it.each([
    ['with Claude', { anthropicKey: 'k' }, true],
    ['with a local service', { openaiModel: 'llama' }, true],
    ['with the assistant’s AI off, keys set', { anthropicKey: 'k', openaiModel: 'llama', assistantAi: 'off' as const }, false],
    ['without any AI', {}, false],
  ])('%s shows the AI actions: %s', (_name, settings, shown) => {
    render(settings);
    expect(host.textContent).toContain('Parola: «ricerca»');
    expect(host.textContent).toContain(`Frase${'La ricerca raccoglie dati nelle scuole primarie della regione per tre anni consecutivi.'}`);
    for (const label of AI_BUTTONS) expect(labels().includes(label)).toBe(shown);
    expect(labels().includes('Collega un servizio di IA')).toBe(!shown);
  });

  it('follows the selection: two selected words become the looked-up word', () => {
    render({});
    act(() => void editor.commands.setTextSelection({ from: 4, to: 22 }));
    expect(host.textContent).toContain('Parola: «ricerca raccoglie»');
    act(() => void editor.commands.setTextSelection(PARAGRAPH.length - 3));
    expect(host.textContent).toContain('Parola: «confronta»');
    expect(host.textContent).toContain('FrasePoi li confronta.');
  });

  it.each([
    [{ spellcheck: 'languagetool' as const }, 'Nessun errore trovato'],
    [{ spellcheck: 'dictionaries' as const }, 'Nessun dizionario personalizzato per Portoghese: aggiungilo nelle impostazioni.'],
    [{ spellcheck: 'native' as const }, 'Correttore del sistema attivo'],
  ])('with %o the status reads %j', (settings, status) => {
    render(settings);
    expect(host.querySelector('.assistant-status')?.textContent).toBe(status);
  });

  it('shows LanguageTool’s failure as unreachable without a dictionary to fall back on', () => {
    useAssistant.setState({ proofError: 'LanguageTool 429' });
    render({});
    expect(host.querySelector('.assistant-status')?.textContent).toBe('Correttore non raggiungibile: riprova più tardi.');
  });
});

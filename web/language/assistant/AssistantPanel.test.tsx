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
import { installProxyShell } from '../testing/fakeShell';
import { answerWith, installAiFakes } from '../testing/aiFakes';
import { useTestSettings } from '../testing/settings';
import { AssistantPanel } from './AssistantPanel';
import { realtimeSuggestion } from './ui/realtime';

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

describe('an AI answer in the panel', () => {
  const FIRST = 'La ricerca raccoglie dati nelle scuole primarie della regione per tre anni consecutivi.';
  const fakes = installAiFakes();

  const SERVICES: Record<'claude' | 'local', () => Partial<AppSettings>> = {
    claude: () => ({ anthropicKey: 'k' }),
    local: () => ({ openaiBaseUrl: `${fakes.server.url}/v1`, openaiModel: 'locale' }),
  };

  function renderWithAi(answer: string, service: 'claude' | 'local' = 'local') {
    answerWith(fakes, answer);
    installProxyShell();
    render({ ...SERVICES[service](), realtimeSuggestions: true });
  }

  async function until(found: () => boolean) {
    for (let i = 0; i < 200 && !found(); i++) await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    expect(found()).toBe(true);
  }

  const button = (label: string) => Array.from(host.querySelectorAll('button')).find((b) => b.textContent?.trim() === label) as HTMLButtonElement;
  const cardTexts = () => Array.from(host.querySelectorAll('.assistant-card')).map((card) => card.textContent ?? '');

  it.each([
    [
      'the sentence rewrites, from a fenced reply',
      'local' as const,
      'Come migliorare la frase',
      'Ecco le proposte:\n```json\n{"rewrites":[{"text":"La ricerca segue per tre anni <b>le scuole</b> della regione.","why":"Più diretta."},{"text":7}]}\n```',
      ['La ricerca segue per tre anni <b>le scuole</b> della regione.', 'Più diretta.'],
      'Sostituisci',
      'La ricerca segue per tre anni <b>le scuole</b> della regione. Poi li confronta.',
    ],
    [
      'the supervisor’s review of the paragraph, by Claude',
      'claude' as const,
      'Come rafforzare il concetto del paragrafo',
      '{"summary":"Il paragrafo annuncia la raccolta dei dati.","advice":["Indica quante scuole.","Spiega il confronto."],"rewrite":"La ricerca raccoglie per tre anni i dati di venti scuole primarie, poi li confronta."}',
      ['Il paragrafo annuncia la raccolta dei dati.', 'Indica quante scuole.', 'Spiega il confronto.', 'Versione proposta', 'La ricerca raccoglie per tre anni i dati di venti scuole primarie, poi li confronta.'],
      'Sostituisci il paragrafo',
      'La ricerca raccoglie per tre anni i dati di venti scuole primarie, poi li confronta.',
    ],
  ])('%s (%s) is shown as text and its replacement reaches the chapter', async (_name, service, label, answer, shown, replaceLabel, after) => {
    renderWithAi(answer, service);
    await act(async () => button(label).click());
    await until(() => host.querySelector('.assistant-card') !== null);
    const card = host.querySelector('.assistant-card') as HTMLElement;
    for (const text of shown) expect(card.textContent).toContain(text);
    expect(card.querySelector('b')).toBeNull();
    expect(fakes.server.requests.map((request) => request.path)).toEqual([service === 'claude' ? '/v1/messages' : '/v1/chat/completions']);
    act(() => button(replaceLabel).click());
    expect(editor.state.doc.textContent).toBe(after);
  });

  it('shows the quiet improvement of a finished sentence as a card that "Applica" carries into the chapter', async () => {
    renderWithAi('{"ok":false,"suggestion":"La ricerca raccoglie per tre anni i dati delle scuole primarie della regione.","why":"L’ordine mette in rilievo la durata."}');
    await act(() => realtimeSuggestion(editor.view, 1 + FIRST.length, 'pt'));
    await until(() => cardTexts().some((text) => text.includes('Proposta')));
    expect(cardTexts()).toEqual([
      `Hai scritto${FIRST}PropostaLa ricerca raccoglie per tre anni i dati delle scuole primarie della regione.L’ordine mette in rilievo la durata.ApplicaIgnora`,
    ]);
    act(() => button('Applica').click());
    expect(editor.state.doc.textContent).toBe('La ricerca raccoglie per tre anni i dati delle scuole primarie della regione. Poi li confronta.');
    expect(cardTexts()).toEqual([]);
  });
});

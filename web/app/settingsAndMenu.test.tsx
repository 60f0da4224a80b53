// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createProject } from '../document/newProject';
import { DEFAULT_APP_SETTINGS, useAppSettings } from '../document/settings';
import { useAppStore } from '../document/store';
import { useTelegram } from '../messaging/ui/telegram';
import { AppSettingsDialog } from './AppSettingsDialog';
import { SideMenu } from './SideMenu';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);

// The shell: settings writes vanish, HTTP requests get the answer the test sets.
let httpAnswer: (url: string) => { status: number; body: string };
beforeEach(() => {
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS }, loaded: true });
  window.__SCRIPTOR__ = {
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      if (name === 'http_request') return { ...httpAnswer(String(args.url)), location: null };
      return name === 'settings_read' ? JSON.stringify(useAppSettings.getState().settings) : null;
    },
    listen: async () => () => undefined,
  };
});
afterEach(() => {
  act(() => root.render(null));
  delete window.__SCRIPTOR__;
});

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));

function fieldRow(label: string): HTMLElement {
  const field = [...container.querySelectorAll<HTMLElement>('.field')].find((f) => f.textContent?.startsWith(label));
  if (!field) throw new Error(`no field ${label}`);
  return field;
}

function type(input: HTMLInputElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const testButton = (field: HTMLElement) => [...field.querySelectorAll('button')].find((b) => b.textContent === 'Prova')!;

describe('service tests of the settings dialog', () => {
  it('a key enables its test at the first character and clearing it disables it again', () => {
    act(() => root.render(<AppSettingsDialog />));
    const deepl = fieldRow('DeepL');
    const input = deepl.querySelector('input')!;
    expect(input.type).toBe('password');
    expect(input.autocomplete).toBe('off');
    expect(testButton(deepl).disabled).toBe(true);
    type(input, 'k');
    expect(useAppSettings.getState().settings.deeplKey).toBe('k');
    expect(testButton(deepl).disabled).toBe(false);
    type(input, '');
    expect(testButton(deepl).disabled).toBe(true);
  });

  it('shows the translated sentence without tags, or the error text', async () => {
    httpAnswer = (url) =>
      url.includes('mymemory')
        ? { status: 200, body: JSON.stringify({ responseStatus: 200, responseData: { translatedText: 'The thesis <i>analyses</i> soft mobility<x id="0"/>.' } }) }
        : { status: 403, body: 'Forbidden' };
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, googleKey: 'g' }, loaded: true });
    act(() => root.render(<AppSettingsDialog />));
    act(() => testButton(fieldRow('MyMemory')).click());
    await settle();
    expect(fieldRow('MyMemory').querySelector('.service-test.ok')?.textContent).toBe('The thesis analyses soft mobility.');
    act(() => testButton(fieldRow('Google Cloud')).click());
    await settle();
    expect(fieldRow('Google Cloud').querySelector('.service-test.error')?.textContent).toBe('HTTP 403: Forbidden');
  });

  it('an OpenAI-compatible service with a model but no key can be tested', () => {
    act(() => root.render(<AppSettingsDialog />));
    const openai = fieldRow('Servizio compatibile con OpenAI');
    expect(testButton(openai).disabled).toBe(true);
    type(openai.querySelectorAll('input')[2] as HTMLInputElement, 'llama3');
    expect(testButton(openai).disabled).toBe(false);
  });
});

describe('ready-made AI services', () => {
  const preset = (name: string) => [...container.querySelectorAll<HTMLButtonElement>('.ai-preset')].find((b) => b.querySelector('strong')?.textContent === name)!;

  it('a preset fills the address and the model, never the key, and is shown as chosen', () => {
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, openaiKey: 'sk-mine', openaiBaseUrl: 'http://localhost:11434/v1/' }, loaded: true });
    act(() => root.render(<AppSettingsDialog />));
    expect(preset('Ollama').getAttribute('aria-pressed')).toBe('true');
    expect(container.querySelector('.ai-presets')?.textContent).toContain('Scarica Ollama');
    act(() => preset('Groq').click());
    expect(useAppSettings.getState().settings).toMatchObject({ openaiBaseUrl: 'https://api.groq.com/openai/v1', openaiModel: 'llama-3.3-70b-versatile', openaiKey: 'sk-mine' });
    expect(preset('Groq').getAttribute('aria-pressed')).toBe('true');
    expect(container.querySelector('.ai-presets')?.textContent).toContain('Ora incolla qui sotto la chiave di Groq.');
  });
});

describe('side menu', () => {
  function openThesis(meta: Parameters<typeof createProject>[0]) {
    act(() => useAppStore.getState().load(createProject(meta), null));
    act(() => root.render(<SideMenu />));
  }
  const item = (label: string) => [...container.querySelectorAll('.menu-item')].find((b) => b.querySelector('.menu-item-label')?.textContent === label)!;

  it('counts notes even when there are none, surveys only when there are some', () => {
    openThesis({});
    expect(item('Appunti').querySelector('.menu-item-count')?.textContent).toBe('0');
    expect(item('Indagini e questionari').querySelector('.menu-item-count')).toBeNull();
    expect(container.querySelector('.side-menu-title')?.textContent).toContain('Non ancora salvata');
    expect(container.querySelector('.icon-button.marked')).not.toBeNull();
  });

  it('shows a deadline of tomorrow in the singular, highlighted, and caps the goal at 100%', () => {
    const tomorrow = new Date();
    tomorrow.setDate(tomorrow.getDate() + 1);
    const day = `${tomorrow.getFullYear()}-${String(tomorrow.getMonth() + 1).padStart(2, '0')}-${String(tomorrow.getDate()).padStart(2, '0')}`;
    openThesis({ deadline: day, wordGoal: 1 });
    const deadline = container.querySelector('.deadline')!;
    expect(deadline.textContent).toBe('1 giorno alla consegna');
    expect(deadline.classList.contains('soon')).toBe(true);
    expect(container.querySelector('.side-menu-footer')?.textContent).toContain('100%');
  });

  it('counts the Telegram messages waiting, only when there are some', () => {
    openThesis({});
    const telegramCount = () => item('Telegram e WhatsApp').querySelector('.menu-item-count')?.textContent ?? null;
    expect(telegramCount()).toBeNull();
    act(() => useTelegram.setState({ inbox: [1, 2].map((id) => ({ id, date: 0, text: 'x', album: null, media: null, forwarded: false })) }));
    expect(telegramCount()).toBe('2');
    act(() => useTelegram.setState({ inbox: [] }));
  });

  it('a panel item toggles its panel and is marked while open', () => {
    openThesis({});
    act(() => (item('Bibliografia') as HTMLButtonElement).click());
    expect(useAppStore.getState().panel).toBe('sources');
    expect(item('Bibliografia').classList.contains('active')).toBe(true);
    act(() => (item('Bibliografia') as HTMLButtonElement).click());
    expect(useAppStore.getState().panel).toBeNull();
  });
});

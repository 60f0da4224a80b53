// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppSettings } from '../../document/settings';
import { useTestSettings } from '../../language/testing/settings';
import { VoiceLanguageRow } from './VoiceLanguageRow';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);

const voice = (name: string, lang: string, voiceURI = '', localService = false) => ({ name, lang, voiceURI, localService, default: false });

async function show(voices: ReturnType<typeof voice>[], language = 'it') {
  vi.stubGlobal('speechSynthesis', { getVoices: () => voices, addEventListener: () => undefined, removeEventListener: () => undefined });
  await act(async () => root.render(<VoiceLanguageRow language={language} />));
}

const options = () => [...container.querySelectorAll('option')].map((o) => [o.value, o.textContent]);

beforeEach(() => useTestSettings({ ttsGender: 'male' }));
afterEach(() => {
  act(() => root.render(null));
  vi.unstubAllGlobals();
});

describe('the voice row of a language', () => {
  it('lists the voices of the chosen gender or of none first, marks online ones, and stores the key', async () => {
    await show([voice('Alice', 'it-IT', 'uri:alice', true), voice('Luca', 'it-IT', 'uri:luca', true), voice('Cosimo Online', 'it-IT', 'uri:cosimo'), voice('kal', 'it-IT', '', true)]);
    expect(options()).toEqual([
      ['', 'Automatica (uomo)'],
      ['uri:cosimo', 'Cosimo Online · uomo · online'],
      ['uri:luca', 'Luca · uomo'],
      ['kal', 'kal'],
      ['uri:alice', 'Alice · donna'],
    ]);
    const select = container.querySelector('select')!;
    await act(async () => {
      select.value = 'kal';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(useAppSettings.getState().settings.ttsVoices).toEqual({ it: 'kal' });
    await act(async () => {
      select.value = '';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(useAppSettings.getState().settings.ttsVoices).toEqual({});
  });

  it('says there is no voice and disables the test for a language without system voices', async () => {
    await show([voice('kal', 'en-US')]);
    expect(container.textContent).toContain('Nessuna voce del sistema per questa lingua.');
    expect([...container.querySelectorAll('button')].find((b) => b.textContent === 'Prova')!.disabled).toBe(true);
  });

  it('shows the OpenAI voice in use, falling back for an unknown one', async () => {
    useTestSettings({ ttsEngine: 'openai', ttsOpenaiVoice: 'nobody', ttsGender: 'male' });
    await show([]);
    expect(container.textContent).toContain('OpenAI · onyx');
  });
});

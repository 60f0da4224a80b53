// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../document/newProject';
import type { Chapter, DocNode } from '../document/project';
import { useAppSettings } from '../document/settings';
import { useAppStore } from '../document/store';
import { registerSettingsTab } from '../document/thesisSettings/tabs';
import { ThesisSettingsDialog } from '../document/thesisSettings/ThesisSettingsDialog';
import { blockHash, fnv1aHash, type TranslationStatus } from '../document/translations';
import { setEditorFlush } from '../editor/activeEditor';
import { useTestSettings } from './testing/settings';
import { LanguageBar } from './LanguageBar';
import { LanguagesTab } from './LanguagesTab';
import { TranslationHelpDialog } from './TranslationHelpDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

registerSettingsTab('lingue', LanguagesTab);

const container = document.body.appendChild(document.createElement('div'));
const root = createRoot(container);
const store = () => useAppStore.getState();
// Every action records itself, so a test can see that the editor was committed before a change.
const events: string[] = [];

function open(secondary: string[], chapters?: Chapter[]) {
  const project = createProject({ languages: { primary: 'it', secondary } });
  store().load(chapters ? { ...project, chapters } : project, null);
  events.length = 0;
}

function render(node: React.ReactNode) {
  act(() => root.render(node));
}
const showTab = () => {
  store().openDialog('settings', { tab: 'lingue' });
  render(<ThesisSettingsDialog />);
};

const field = (label: string) => [...container.querySelectorAll<HTMLElement>('.field')].find((f) => f.textContent?.startsWith(label))!;
const button = (name: string, within: ParentNode = container) =>
  [...within.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.title === name || b.textContent?.trim() === name)!;
const click = (element: HTMLElement) => act(() => element.click());

function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')!.set!.call(select, value);
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

let confirm: ReturnType<typeof vi.fn>;
beforeEach(() => {
  events.length = 0;
  useTestSettings({});
  confirm = vi.fn(() => {
    events.push('confirm');
    return true;
  });
  vi.stubGlobal('confirm', confirm);
  setEditorFlush(() => events.push('commit'));
  const unsubscribe = useAppStore.subscribe((state, previous) => {
    if (state.project?.meta.languages !== previous.project?.meta.languages) events.push('languages');
    if (state.viewLang !== previous.viewLang) events.push(`view ${state.viewLang}`);
  });
  return unsubscribe;
});
afterEach(() => {
  render(null);
  setEditorFlush(null);
  vi.unstubAllGlobals();
});

describe('languages tab', () => {
  it('counts the reference language in the add field and refuses an eleventh language', () => {
    open(['en', 'de', 'fr', 'es', 'pt', 'nl', 'pl', 'ru', 'ar']);
    showTab();
    const add = field('Aggiungi una lingua');
    expect(add.querySelector('.field-label')!.textContent).toBe('Aggiungi una lingua (10 di 10)');
    expect(add.querySelector('select')!.disabled).toBe(true);
    expect(button('Aggiungi', add).disabled).toBe(true);
  });

  it('adds a chosen language and clears the choice', () => {
    open([]);
    showTab();
    const add = field('Aggiungi una lingua');
    expect(button('Aggiungi', add).disabled).toBe(true);
    choose(add.querySelector('select')!, 'en');
    click(button('Aggiungi', add));
    expect(store().project!.meta.languages.secondary).toEqual(['en']);
    expect(add.querySelector('select')!.value).toBe('');
    expect(field('Aggiungi una lingua').querySelector('.field-label')!.textContent).toBe('Aggiungi una lingua (2 di 10)');
  });

  const translated = (): Chapter => ({
    ...newChapter('Uno'),
    translations: { en: { title: 'One', titleHash: fnv1aHash('Uno'), titleManual: false, blocks: {} } },
  });
  it.each([
    ['relabels silently when nothing is translated', undefined, []],
    ['asks first when a chapter holds translations', [translated()], ['confirm']],
  ])('a reference language outside the list %s', (_, chapters, asked) => {
    open(['en'], chapters);
    showTab();
    choose(field('Lingua di riferimento').querySelector('select')!, 'fr');
    expect(events).toEqual([...asked, 'commit', 'languages']);
    expect(store().project!.meta.languages).toEqual({ primary: 'fr', secondary: ['en'] });
  });

  it('promotes a secondary language only after the question, with the editor committed first', () => {
    open(['en']);
    showTab();
    confirm.mockReturnValueOnce(false);
    click(button('Rendi lingua di riferimento'));
    expect(store().project!.meta.languages.primary).toBe('it');
    expect(confirm.mock.calls[0][0]).toBe('Inglese diventa la lingua di riferimento. Il testo attuale in Italiano diventa una traduzione corretta a mano: non si perde nulla. Continuare?');
    events.length = 0;
    click(button('Rendi lingua di riferimento'));
    expect(events).toEqual(['confirm', 'commit', 'languages']);
    expect(store().project!.meta.languages).toEqual({ primary: 'en', secondary: ['it'] });
  });

  it('removing the language on screen commits it, then returns to the reference language; its translations stay', () => {
    open(['en', 'de'], [translated()]);
    store().setViewLang('en');
    showTab();
    events.length = 0;
    click(button('Togli', container.querySelectorAll('.language-list li')[1]));
    expect(events).toEqual(['confirm', 'commit', 'languages', 'view null']);
    expect(store().project!.meta.languages.secondary).toEqual(['de']);
    expect(store().project!.chapters[0].translations?.en?.title).toBe('One');
  });

  it('shows a language code it does not know by its code, and lets it be removed', () => {
    open(['xx-unknown']);
    showTab();
    const row = container.querySelectorAll('.language-list li')[1];
    expect(row.querySelector('strong')!.textContent).toBe('xx-unknown');
    click(button('Togli', row));
    expect(store().project!.meta.languages.secondary).toEqual([]);
  });

  it('disables engines without their key and the combining while no reviser is chosen', () => {
    open(['en']);
    showTab();
    const engines = [...field('Motore di traduzione').querySelectorAll('option')].map((o) => [o.textContent, o.disabled]);
    expect(engines).toEqual([
      ['Automatico: il migliore disponibile per ogni lingua', false],
      ['DeepL (chiave mancante)', true],
      ['Microsoft Translator (chiave mancante)', true],
      ['Google Cloud Translation (chiave mancante)', true],
      ['MyMemory', false],
      ['Solo IA (traduzione diretta) (chiave mancante)', true],
    ]);
    const reviser = [...field('Revisione con intelligenza artificiale').querySelectorAll('option')].map((o) => [o.textContent, o.disabled]);
    expect(reviser).toEqual([['Nessuna', false], ['Claude (Anthropic) (chiave mancante)', true], ['Servizio compatibile con OpenAI (non configurato)', true]]);
    const combine = () => [...container.querySelectorAll<HTMLInputElement>('.checkbox input')].at(-1)!;
    expect(combine().disabled).toBe(true);

    act(() => useTestSettings({ deeplKey: 'k', anthropicKey: 'a' }));
    expect(field('Motore di traduzione').querySelector<HTMLOptionElement>('option[value="deepl"]')!.disabled).toBe(false);
    choose(field('Revisione con intelligenza artificiale').querySelector('select')!, 'claude');
    expect(store().project!.meta.translation.reviser).toBe('claude');
    expect(combine().disabled).toBe(false);
  });
});

describe('language bar', () => {
  const para = (id: string, text: string): DocNode => ({ type: 'paragraph', attrs: { id }, content: [{ type: 'text', text }] });
  // Both blocks translated, the title not.
  const blocksDone = (): Chapter => {
    const blocks = [para('b1', 'uno'), para('b2', 'due')];
    const stored = (block: DocNode, manual = false, hash = blockHash(block)) => ({ nodes: [block], hash, manual, engine: 'x', at: 1 });
    return {
      ...newChapter('Titolo'),
      content: { type: 'doc', content: blocks },
      translations: { en: { title: '', titleHash: '', titleManual: false, blocks: { b1: stored(blocks[0]), b2: stored(blocks[1], true, 'old') } } },
    };
  };
  const pill = (badge: string) => [...container.querySelectorAll<HTMLElement>('[role="tab"]')].find((tab) => tab.textContent!.startsWith(badge))!;

  it.each<[string, TranslationStatus | undefined, string]>([
    ['idle', undefined, 'EN 100%1'],
    ['idle after a pass', { running: false, error: null }, 'EN 100%1'],
    ['running with the title pending', { running: true, error: null }, 'EN 1'],
    ['stopped', { running: false, error: 'Limite del servizio raggiunto', code: 'quota' }, 'EN 1'],
  ])('counts blocks only in the percentage, %s', (_, status, text) => {
    open(['en'], [blocksDone()]);
    if (status) store().setTranslationStatus('en', status);
    render(<LanguageBar commit={() => events.push('commit')} />);
    expect(pill('EN').textContent).toBe(text);
    expect(!!pill('EN').querySelector('.spin')).toBe(status?.running === true);
    expect(!!pill('EN').querySelector('.pill-error')).toBe(!!status?.error);
    expect(pill('EN').title.split('\n')).toEqual([
      'Inglese (English)',
      status?.error ? 'Errore: Limite del servizio raggiunto' : '1 parti in traduzione',
      '1 blocchi corretti a mano',
      '1 correzioni da rivedere: l’originale è cambiato',
    ]);
  });

  it('is a tab list; a pill commits the editor, then shows its language', () => {
    open(['en'], [blocksDone()]);
    render(<LanguageBar commit={() => events.push('commit')} />);
    expect(container.querySelector('[role="tablist"]')!.getAttribute('aria-label')).toBe('Lingue della tesi');
    expect(pill('IT').getAttribute('aria-selected')).toBe('true');
    expect(pill('IT').title).toBe('Italiano · lingua di riferimento');
    click(pill('EN'));
    expect(events).toEqual(['commit', 'view en']);
    expect(pill('EN').getAttribute('aria-selected')).toBe('true');
    expect(container.textContent).toContain('Correggi liberamente: le modifiche valgono solo per questa lingua.');
    click(pill('IT'));
    expect(events).toEqual(['commit', 'view en', 'commit', 'view null']);
  });

  it.each([
    ['quota', 'Traduzione ferma: limite gratuito di oggi raggiunto'],
    ['network', 'Traduzione ferma: nessuna connessione'],
    ['auth', 'Traduzione ferma: chiave non valida'],
    ['nokey', 'Traduzione ferma'],
    [undefined, 'Traduzione ferma'],
  ] as const)('a stop with code %s reads "%s" and opens the help', (code, text) => {
    open(['en', 'de']);
    store().setTranslationStatus('de', { running: false, error: 'x', ...(code ? { code } : {}) });
    render(<LanguageBar commit={() => undefined} />);
    const alert = container.querySelector<HTMLButtonElement>('.language-alert')!;
    expect(alert.textContent).toBe(` ${text} Come risolvere`);
    click(alert);
    expect(store().dialog).toBe('translationHelp');
  });

  it('is not there without secondary languages', () => {
    open([]);
    render(<LanguageBar commit={() => undefined} />);
    expect(container.innerHTML).toBe('');
  });
});

describe('translation help', () => {
  const at = new Date(2026, 5, 1, 9, 5).getTime();
  it.each([
    ['with a known reset time', at, 'Il servizio gratuito MyMemory ha esaurito la quota di oggi per la tua connessione (circa 5.000 caratteri al giorno senza e-mail). Riprenderà da solo alle 09:05.'],
    ['without one', undefined, 'Il servizio gratuito MyMemory ha esaurito la quota di oggi per la tua connessione (circa 5.000 caratteri al giorno senza e-mail).'],
  ])('a quota stop %s', (_, until, text) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(at - 3_600_000);
    try {
      open(['en', 'de']);
      for (const lang of ['en', 'de']) store().setTranslationStatus(lang, { running: false, error: 'Limite', code: 'quota', ...(until ? { until } : {}) });
      render(<TranslationHelpDialog />);
      const box = container.querySelector('.stopped-box')!;
      expect([...box.querySelectorAll('p')].map((p) => p.textContent)).toEqual(['Lingue ferme: Inglese, Tedesco', text]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('tells a thesis without other languages where to add them', () => {
    open([]);
    render(<TranslationHelpDialog />);
    expect(container.querySelector('.stopped-box')!.textContent).toBe('La tesi non ha ancora altre lingue: aggiungile in Impostazioni → Lingue.');
  });

  it('writes a key as it is typed, which enables its test', async () => {
    open(['en']);
    render(<TranslationHelpDialog />);
    const item = container.querySelectorAll('.translation-help li')[1];
    expect(button('Prova', item).disabled).toBe(true);
    const input = item.querySelector('input')!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'abc:fx');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(useAppSettings.getState().settings.deeplKey).toBe('abc:fx');
    expect(button('Prova', item).disabled).toBe(false);
  });

  it('"Riprova ora" closes the dialog', () => {
    open(['en']);
    store().openDialog('translationHelp');
    render(<TranslationHelpDialog />);
    click(button('Riprova ora'));
    expect(store().dialog).toBe(null);
  });
});

// @vitest-environment jsdom
import fs from 'node:fs';
import path from 'node:path';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { createProject } from '../document/newProject';
import { openBinaryFile } from '../document/fileAccess';
import { emptySource } from '../export/sources';
import { useAppStore } from '../document/store';
import { setActiveEditor } from '../editor/activeEditor';
import { schemaExtensions } from '../editor/schema';
import { CiteDialog } from './CiteDialog';
import { SourceDialog } from './SourceDialog';
import { importBibliographyFile } from './SourcesPanel';
import { BibliographySettings } from './BibliographySettings';

vi.mock('../document/fileAccess', async (original) => ({ ...(await original<object>()), openBinaryFile: vi.fn() }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const FROZEN_WARNING = 'La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.';
const xampl = new Uint8Array(fs.readFileSync(path.join(import.meta.dirname, 'fixtures', 'xampl.bib')));

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const store = () => useAppStore.getState();
// The store warns about a freeze at most every few seconds: each freeze a minute later.
let clock = Date.now();
const freeze = () => {
  clock += 60_000;
  vi.setSystemTime(clock);
  store().freeze({ at: Date.now(), salt: '0'.repeat(32), pinHash: '0'.repeat(64) });
};

/** Every toast shown while `run` goes on, in order. */
async function toastsDuring(run: () => Promise<void> | void): Promise<string[]> {
  const texts: string[] = [];
  const stop = useAppStore.subscribe((state, before) => {
    if (state.toast && state.toast !== before.toast) texts.push(state.toast.text);
  });
  try {
    await run();
  } finally {
    stop();
  }
  return texts;
}

function typeInto(field: HTMLInputElement, text: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const button = (label: string) => [...container.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;
const field = (label: string) => container.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
const click = (element: Element) => act(() => (element as HTMLElement).click());

beforeEach(() => store().load(createProject(), null));
afterEach(() => {
  act(() => root.render(null));
  vi.useRealTimers();
});

describe('the source dialog', () => {
  it.each([
    { frozen: false, stays: false, sources: ['Il sistema periodico'] },
    // A refused save must not throw away what was typed.
    { frozen: true, stays: true, sources: [] },
  ])('saving a typed source when frozen is $frozen', ({ frozen, stays, sources }) => {
    if (frozen) freeze();
    store().openDialog('source', { sourceId: null });
    act(() => root.render(<SourceDialog />));
    const title = [...container.querySelectorAll('.field')].find((f) => f.querySelector('.field-label')?.textContent === 'Titolo')!.querySelector('input')!;
    typeInto(title, 'Il sistema periodico');
    click(button('Aggiungi alla bibliografia'));
    expect(store().project!.sources.map((s) => s.title)).toEqual(sources);
    expect(store().dialog).toBe(stays ? 'source' : null);
    expect(title.value).toBe('Il sistema periodico');
  });
});

describe('the cite dialog', () => {
  let editor: Editor;
  afterEach(() => {
    setActiveEditor(null);
    editor.destroy();
  });

  const cites = () => {
    const found: Record<string, unknown>[] = [];
    editor.state.doc.descendants((node) => void (node.type.name === 'cite' && found.push(node.attrs)));
    return found;
  };

  it.each([
    { editable: true, via: 'button', inserted: [{ locator: '23' }] },
    { editable: true, via: 'Enter on the entry', inserted: [{ locator: '23' }] },
    // An approved or frozen chapter takes no citation, whatever the dialog is told.
    { editable: false, via: 'button', inserted: [] },
  ])('citing with locator 23 (editable $editable, by $via)', ({ editable, via, inserted }) => {
    const source = store().addSource({ ...emptySource(), title: 'La tregua', year: '1963', authors: [{ family: 'Levi', given: 'Primo' }] })!;
    store().addSource({ ...emptySource(), title: 'Altra fonte' });
    editor = new Editor({ extensions: schemaExtensions, content: '<p>Testo</p>', editable });
    setActiveEditor(editor);
    store().openDialog('cite');
    act(() => root.render(<CiteDialog />));
    const entry = [...container.querySelectorAll('[role="option"]')].find((li) => li.textContent?.includes('La tregua'))!;
    typeInto(field('Pagina'), '23');
    if (via === 'button') {
      click(entry);
      expect(entry.getAttribute('aria-selected')).toBe('true');
      click(button('Inserisci citazione'));
    } else {
      act(() => void entry.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    }
    expect(cites()).toEqual(inserted.map((attrs) => expect.objectContaining({ sourceId: source.id, ...attrs })));
    expect(store().dialog).toBeNull();
  });
});

describe('importing a bibliography file', () => {
  beforeEach(() => vi.mocked(openBinaryFile).mockResolvedValue({ name: 'xampl.bib', path: null, bytes: xampl }));

  // xampl holds 33 entries, two of which repeat another entry of the same file.
  it.each([
    { before: 'an empty thesis', setUp: () => {}, toasts: ['31 fonti importate (2 già presenti)'] },
    { before: 'the same import', setUp: () => importBibliographyFile(), toasts: ['0 fonti importate (33 già presenti)'] },
    // The frozen thesis has said why; a count of nothing added would only confuse.
    { before: 'a freeze', setUp: freeze, toasts: [FROZEN_WARNING] },
  ])('after $before reports $toasts.0', async ({ setUp, toasts }) => {
    await setUp();
    expect(await toastsDuring(importBibliographyFile)).toEqual(toasts);
  });

  it('reports an unreadable file and adds nothing', async () => {
    vi.mocked(openBinaryFile).mockResolvedValue({ name: 'rotto.json', path: null, bytes: new TextEncoder().encode('{"non": "una lista"') });
    const [toast] = await toastsDuring(importBibliographyFile);
    expect(toast).toMatch(/^File non leggibile: /);
    expect(store().project!.sources).toEqual([]);
  });

  it('imports the entries after one left open and names the one it cut', async () => {
    const bib = '@article{rotto, title = {Senza fine, year = 1990}\n@book{buono, title = {Intero}, year = 2001}\n@misc{ultimo, title = {Ultimo}}\n';
    vi.mocked(openBinaryFile).mockResolvedValue({ name: 'rotto.bib', path: null, bytes: new TextEncoder().encode(bib) });
    expect(await toastsDuring(importBibliographyFile)).toEqual([
      '3 fonti importate. Voci senza la graffa di chiusura, lette fino alla voce seguente: @article{rotto',
    ]);
    expect(store().project!.sources.map((s) => [s.title, s.year])).toEqual([['Senza fine, year = 1990', ''], ['Intero', '2001'], ['Ultimo', '']]);
    expect(store().toast?.kind).toBe('warn');
  });
});

describe('the bibliography settings tab', () => {
  const cards = () => [...container.querySelectorAll<HTMLLabelElement>('.style-card')];
  const card = (label: string) => cards().find((entry) => entry.querySelector('strong')?.textContent === label)!;
  const render = () => act(() => root.render(<BibliographySettings />));

  it('shows a card for every style, each citing page 23 of a sample book in its own way', () => {
    render();
    expect(cards().map((entry) => [entry.querySelector('strong')?.textContent, entry.querySelector('.style-sample')?.textContent])).toEqual([
      ['Umanistico italiano (note)', 'P. Levi, Se questo è un uomo, Einaudi, Torino 1958, p. 23.'],
      ['Chicago (note e bibliografia)', 'Primo Levi, Se questo è un uomo (Torino: Einaudi, 1958), 23.'],
      ['APA 7 (autore-data)', '(Levi, 1958, p. 23)'],
      ['MLA 9 (autore-pagina)', '(Levi 23)'],
      ['ISO 690 (autore-data)', '(Levi, 1958, p. 23)'],
    ]);
  });

  it("cites the thesis's own first source once it has one", () => {
    store().addSource({ ...emptySource(), title: 'La tregua', year: '1963', authors: [{ family: 'Levi', given: 'Primo' }], publisher: 'Einaudi', place: 'Torino' });
    render();
    expect(card('APA 7 (autore-data)').querySelector('.style-sample')?.textContent).toBe('(Levi, 1963, p. 23)');
  });

  it.each([
    { frozen: false, style: 'apa' },
    { frozen: true, style: 'umanistico' },
  ])('choosing the APA card when frozen is $frozen leaves the style $style', ({ frozen, style }) => {
    if (frozen) freeze();
    render();
    click(card('APA 7 (autore-data)').querySelector('input')!);
    expect(store().project!.meta.citationStyle).toBe(style);
    expect(cards().filter((entry) => entry.classList.contains('is-chosen')).map((entry) => entry.querySelector('input')!.checked)).toEqual([true]);
    expect(card('APA 7 (autore-data)').classList.contains('is-chosen')).toBe(!frozen);
  });
});

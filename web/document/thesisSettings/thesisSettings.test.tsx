// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setUiLanguage } from '../../i18n';
import { createProject } from '../newProject';
import { useAppStore } from '../store';
import { registerSettingsTab } from './tabs';
import { ThesisDataTab } from './ThesisDataTab';
import { ThesisSettingsDialog } from './ThesisSettingsDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

registerSettingsTab('tesi', ThesisDataTab);

let root: Root;
let host: HTMLElement;

function show() {
  act(() => root.render(<ThesisSettingsDialog />));
}

const field = (label: string) =>
  Array.from(host.querySelectorAll('label')).find((l) => l.textContent?.startsWith(label))!.querySelector('input, select') as
    | HTMLInputElement
    | HTMLSelectElement;

function type(input: HTMLInputElement | HTMLSelectElement, value: string) {
  const proto = input instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event(input instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}

const options = (label = 'Tipo di tesi') => Array.from((field(label) as HTMLSelectElement).options).map((o) => o.value);

beforeEach(() => {
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
  useAppStore.getState().load(createProject(), null);
});

afterEach(async () => {
  act(() => root.unmount());
  host.remove();
  await setUiLanguage('it');
});

describe('thesis data tab', () => {
  it('stores every keystroke in the thesis', () => {
    show();
    type(field('Titolo della tesi') as HTMLInputElement, 'Campagne venete');
    expect(useAppStore.getState().project?.meta.title).toBe('Campagne venete');
    expect((field('Titolo della tesi') as HTMLInputElement).value).toBe('Campagne venete');
  });

  it('shows a frozen thesis read-only', () => {
    const project = useAppStore.getState().project!;
    useAppStore.getState().load({ ...project, frozen: { at: 1, salt: '0'.repeat(32), pinHash: '0'.repeat(64) } }, null);
    show();
    expect((field('Candidato/a') as HTMLInputElement).readOnly).toBe(true);
    expect(field('Tipo di tesi').disabled).toBe(true);
  });

  it('keeps a thesis type of its own as the last option', () => {
    useAppStore.getState().updateMeta({ thesisType: 'Dottorato di ricerca' });
    show();
    expect(options()).toHaveLength(7);
    expect(options().at(-1)).toBe('Dottorato di ricerca');
    type(field('Tipo di tesi'), 'Tesi di master');
    expect(options()).toHaveLength(6);
  });

  it('stores the type in the UI language it was chosen in', async () => {
    await act(() => setUiLanguage('en'));
    show();
    type(field('Type of thesis'), options('Type of thesis')[0]);
    expect(useAppStore.getState().project?.meta.thesisType).toBe("Bachelor's thesis");
  });

  it('offers password protection of an unprotected thesis', () => {
    show();
    expect(host.querySelector('#protezione')?.textContent).toContain('Proteggi con una password');
  });
});

describe('tabs', () => {
  it('opens on the tab used last', () => {
    registerSettingsTab('obiettivi', () => <p>obiettivi del lavoro</p>);
    show();
    const tab = Array.from(host.querySelectorAll('[role="tab"]')).find((b) => b.textContent === 'Obiettivi') as HTMLElement;
    act(() => tab.click());
    act(() => useAppStore.getState().closeDialog());
    act(() => root.render(<></>));
    show();
    expect(host.textContent).toContain('obiettivi del lavoro');
    expect(host.querySelector('[aria-selected="true"]')?.textContent).toBe('Obiettivi');
  });
});

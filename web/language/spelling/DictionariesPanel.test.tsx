// @vitest-environment jsdom
import fs from 'node:fs';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getAppSettings } from '../../document/settings';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { installProxyShell } from '../testing/fakeShell';
import { startLoopbackServer, type LoopbackServer } from '../testing/loopbackServer';
import { useTestSettings } from '../testing/settings';
import { DICTIONARY_SOURCES } from './catalogue';
import { DictionariesPanel } from './DictionariesPanel';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
let server: LoopbackServer;
const store = new Map<string, string>();
const original = { ...DICTIONARY_SOURCES };

beforeEach(async () => {
  server = await startLoopbackServer((request) => {
    if (request.path === '/collection/it/index.dic') return { body: fs.readFileSync('/usr/share/hunspell/it_IT.dic') };
    if (request.path === '/collection/it/index.aff') return { body: fs.readFileSync('/usr/share/hunspell/it_IT.aff') };
    return { status: 404 };
  });
  Object.assign(DICTIONARY_SOURCES, { hunspellFiles: `${server.url}/collection`, libreofficeFiles: `${server.url}/libreoffice` });
  installProxyShell((name, args) => {
    if (name === 'dict_write') store.set(String(args.id), String(args.contents));
    return null;
  });
  useTestSettings({});
  const project = createProject();
  useAppStore.getState().load({ ...project, meta: { ...project.meta, languages: { primary: 'it', secondary: [] } } }, null);
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
  act(() => root.render(<DictionariesPanel />));
});

afterEach(async () => {
  act(() => root.unmount());
  host.remove();
  Object.assign(DICTIONARY_SOURCES, original);
  vi.unstubAllGlobals();
  await server.close();
});

const catalogueRow = (label: string) => Array.from(host.querySelectorAll('.dictionary-catalogue li')).find((li) => li.textContent?.includes(label))!;

describe('the dictionaries panel', () => {
  it('adds a free dictionary under its language name and then shows it as added', async () => {
    const row = catalogueRow('Hunspell · it');
    await act(async () => {
      row.querySelector('button:not(.link-button)')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
      await vi.waitFor(() => expect(getAppSettings().customDicts).toHaveLength(1), { timeout: 10_000 });
    });
    expect(getAppSettings().customDicts[0]).toMatchObject({ name: 'Italiano — ortografia (Hunspell)', lang: 'it', format: 'hunspell' });
    expect(catalogueRow('Hunspell · it').textContent).toContain('già aggiunto');
    expect(host.querySelector('[role="status"]')?.textContent).toMatch(/^Aggiunto: Italiano — ortografia \(Hunspell\) \(\d{2}\.\d{3} parole\)$/);
    expect(host.querySelector('.dictionary-row')?.textContent).toContain('Italiano · Ortografia · ');
  });

  it('offers the thesis languages first and says when a language has no ready dictionaries', () => {
    const select = host.querySelector('select')!;
    expect(select.querySelector('optgroup')!.label).toBe('Lingue della tesi');
    expect(select.value).toBe('it');
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')!.set!.call(select, 'zh');
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(host.textContent).toContain('Per questa lingua non ci sono dizionari pronti');
  });
});

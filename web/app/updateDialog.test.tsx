// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DEFAULT_APP_SETTINGS, useAppSettings } from '../document/settings';
import { downloadBase, useUpdateCheck, type VersionDocument } from './update';
import { UpdateDialog } from './UpdateDialog';
import { UpdatesPanel } from './UpdatesPanel';
import { detectPlatform, downloadUrl, versionNews } from './updateOffer';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);

// The shell: URLs opened and the answer of the version document's address.
let opened: string[];
let versionAnswer: () => { status: number; body: string };
beforeEach(() => {
  opened = [];
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS }, loaded: true });
  window.__SCRIPTOR__ = {
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      if (name === 'opener:open_url') opened.push(String(args.url));
      if (name === 'http_request') return { ...versionAnswer(), location: null };
      return null;
    },
    listen: async () => () => undefined,
  };
});
afterEach(() => {
  act(() => {
    root.render(null);
    useUpdateCheck.setState({ available: null, open: false });
  });
  delete window.__SCRIPTOR__;
});

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
const button = (label: string) => [...container.querySelectorAll('button')].find((b) => b.textContent === label)!;

function showDialog(document: VersionDocument) {
  act(() => {
    useUpdateCheck.setState({ available: document, open: true });
    root.render(<UpdateDialog />);
  });
}

describe('update dialog', () => {
  it('shows the version document as text, never as markup', () => {
    showDialog({
      version: '0.14.0<img src=x>',
      files: { deb: 'scriptor.deb' },
      news: { it: ['<b>Più veloce</b><script>alert(1)</script>'] },
    });
    const dialog = container.querySelector('[role="dialog"]')!;
    expect(dialog.querySelector('img, b, script')).toBeNull();
    expect(dialog.querySelector('.lead')?.textContent).toBe('È disponibile Scriptor 0.14.0<img src=x>: tu hai la 0.13.1.');
    expect(dialog.querySelector('.update-news li')?.textContent).toBe('<b>Più veloce</b><script>alert(1)</script>');
  });

  it('on Linux a download without a file name only closes the dialog', async () => {
    showDialog({ version: '0.14.0', files: { deb: 'scriptor_0.14.0.deb', rpm: '', appimage: 'Scriptor.AppImage' } });
    expect(document.activeElement).toBe(button('.deb'));
    act(() => button('.rpm').click());
    await settle();
    expect(opened).toEqual([]);
    expect(useUpdateCheck.getState().open).toBe(false);
    showDialog({ version: '0.14.0', files: { deb: 'scriptor_0.14.0.deb' } });
    act(() => button('.deb').click());
    await settle();
    expect(opened).toEqual([`${downloadBase()}downloads/scriptor_0.14.0.deb`]);
  });

  it('skipping stores the version and closes', () => {
    showDialog({ version: '0.14.0', files: {} });
    act(() => button('Salta questa versione').click());
    expect(useAppSettings.getState().settings.updateSkipped).toBe('0.14.0');
    expect(container.querySelector('[role="dialog"]')).toBeNull();
  });
});

describe('update offer', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', 'mac'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'windows'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'linux'],
  ])('%s is %s', (agent, platform) => {
    expect(detectPlatform(agent)).toBe(platform);
  });

  it('takes the news in the UI language, else English, else Italian', () => {
    const news = (lists: Record<string, string[]>) => ({ version: '1', files: {}, news: lists });
    expect(versionNews(news({ it: ['a'], en: ['b'], de: ['c'] }), 'de')).toEqual(['c']);
    expect(versionNews(news({ it: ['a'], en: ['b'] }), 'de')).toEqual(['b']);
    expect(versionNews(news({ it: ['a'] }), 'en')).toEqual(['a']);
    expect(versionNews({ version: '1', files: {} }, 'en')).toEqual([]);
  });

  it('has no download for a missing or empty file name', () => {
    expect(downloadUrl({ version: '1', files: { mac: '' } }, 'mac')).toBeNull();
    expect(downloadUrl({ version: '1', files: {} }, 'win')).toBeNull();
  });
});

describe('updates panel', () => {
  it('says the version is current, or that the site cannot be reached', async () => {
    act(() => root.render(<UpdatesPanel />));
    versionAnswer = () => ({ status: 200, body: JSON.stringify({ version: '0.13.1', files: {} }) });
    act(() => button('Controlla ora').click());
    await settle();
    expect(container.textContent).toContain('Hai già l’ultima versione (0.13.1).');
    versionAnswer = () => ({ status: 503, body: '' });
    act(() => button('Controlla ora').click());
    await settle();
    expect(container.querySelector('.form-error')?.textContent).toBe('Non riesco a raggiungere il sito di Scriptor: controlla la connessione.');
  });
});

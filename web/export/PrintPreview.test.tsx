// @vitest-environment jsdom
// The preview's PDF/A road: which button leads, when the two-step panel opens and closes, what
// the user is told, and that Escape belongs to the panel while it is open; and what the preview
// shows while its pages are being laid out.
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import { PrintPreview } from './PrintPreview';

const road = vi.hoisted(() => ({
  direct: vi.fn<() => Promise<'saved' | 'cancelled' | 'fallback'>>(),
  fromSaved: vi.fn<() => Promise<'saved' | 'cancelled'>>(),
  printed: 0,
}));
vi.mock('./pdfa/savePdfA', () => ({ printPdfA: road.direct, convertSavedPdfToPdfA: road.fromSaved }));
// A run finishes at once with 12 pages unless a test holds it to report its pages itself.
const run = vi.hoisted(() => ({
  held: false,
  onPage: (_pages: number) => {},
  finish: (_pages: number) => {},
  cancelled: 0,
}));
vi.mock('./print/paginate', () => ({
  PaginationCancelled: class extends Error {},
  paginate: (_html: string, _css: string, _host: HTMLElement, options: { onPage?: (pages: number) => void } = {}) => {
    run.onPage = options.onPage ?? (() => {});
    const done = run.held ? new Promise<number>((resolve) => void (run.finish = resolve)) : Promise.resolve(12);
    return { done, cancel: () => void (run.cancelled += 1) };
  },
}));
vi.mock('../shell/bridge', () => ({ printPage: async () => void (road.printed += 1) }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const project = createProject({ title: 'La città' });
const onClose = vi.fn();
const onSaved = vi.fn();

async function open(first: boolean) {
  act(() => root.render(
    <PrintPreview title="Anteprima" html="<p>x</p>" css="" onClose={onClose} pdfa={{ project, lang: 'it', first, onSaved }} />,
  ));
  await settle();
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 10)));
const button = (label: string) => [...document.querySelectorAll<HTMLButtonElement>('.print-overlay button')].find((b) => b.textContent?.trim() === label)!;
const press = async (label: string) => {
  act(() => button(label).click());
  await settle();
};
const panel = () => document.querySelector('.print-overlay .modal');
const toast = () => useAppStore.getState().toast;
const escape = () => act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));

beforeEach(() => {
  Object.assign(run, { held: false, cancelled: 0 });
  road.direct.mockReset();
  road.fromSaved.mockReset();
  road.printed = 0;
  onClose.mockReset();
  onSaved.mockReset();
  useAppStore.setState({ toast: null });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => act(() => root.render(null)));

describe('print preview PDF/A', () => {
  it.each([
    { first: true, primary: 'Salva PDF/A' },
    { first: false, primary: 'Stampa / Salva PDF' },
  ])('opened with first=$first, "$primary" is the primary action', async ({ first, primary }) => {
    await open(first);
    const labels = [...document.querySelectorAll('.print-toolbar button.button')].map((b) => b.textContent?.trim());
    expect(labels).toEqual(['Salva PDF/A', 'Stampa / Salva PDF']);
    expect([...document.querySelectorAll('.print-toolbar button.primary')].map((b) => b.textContent?.trim())).toEqual([primary]);
  });

  it('prints through the shell', async () => {
    await open(false);
    await press('Stampa / Salva PDF');
    expect(road.printed).toBe(1);
  });

  it('goes to the two-step panel when the shell cannot print a PDF, and "Chiudi" leaves it', async () => {
    road.direct.mockResolvedValue('fallback');
    await open(true);
    await press('Salva PDF/A');
    expect(panel()?.textContent).toContain('PDF/A in due passi');
    expect(toast()).toBeNull();
    await press('Chiudi');
    expect(panel()).toBeNull();
    expect(button('Salva PDF/A').disabled).toBe(false);
  });

  it('tells a saved copy and calls back once', async () => {
    road.direct.mockResolvedValue('saved');
    await open(true);
    await press('Salva PDF/A');
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(toast()).toMatchObject({ text: 'PDF/A salvato: pronto per l’archiviazione e il deposito', kind: 'ok' });
    expect(panel()).toBeNull();
  });

  it('shows a failed direct attempt and offers the two steps; a failed conversion returns to idle', async () => {
    road.direct.mockRejectedValue(new Error('disco pieno'));
    road.fromSaved.mockRejectedValue(new Error('Il file non è un PDF leggibile'));
    await open(true);
    await press('Salva PDF/A');
    expect(toast()).toMatchObject({ text: 'PDF/A non riuscito: disco pieno', kind: 'error' });
    expect(panel()).not.toBeNull();

    await press('Scegli il PDF salvato…');
    expect(toast()).toMatchObject({ text: 'PDF/A non riuscito: Il file non è un PDF leggibile', kind: 'error' });
    expect(panel()).toBeNull();
    expect(onSaved).not.toHaveBeenCalled();
  });

  it('a cancelled choice of the saved PDF says nothing', async () => {
    road.direct.mockResolvedValue('fallback');
    road.fromSaved.mockResolvedValue('cancelled');
    await open(false);
    await press('Salva PDF/A');
    await press('Scegli il PDF salvato…');
    expect([toast(), panel(), onSaved.mock.calls.length]).toEqual([null, null, 0]);
  });

  it('Escape closes the panel first and the preview after', async () => {
    road.direct.mockResolvedValue('fallback');
    await open(true);
    await press('Salva PDF/A');
    escape();
    expect([panel(), onClose.mock.calls.length]).toEqual([null, 0]);
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('print preview while the pages are laid out', () => {
  const status = () => document.querySelector('.print-status')?.textContent?.trim();

  it('counts the pages laid out, keeps printing and PDF/A off until the last, then tells the total', async () => {
    run.held = true;
    await open(true);
    expect(status()).toBe('Impaginazione in corso…');
    for (const pages of [1, 2]) {
      act(() => run.onPage(pages));
      expect(status()).toBe(`Impaginazione: pagina ${pages}…`);
      expect([button('Stampa / Salva PDF').disabled, button('Salva PDF/A').disabled]).toEqual([true, true]);
    }
    await act(async () => run.finish(3));
    expect(status()).toBe('3 pagine · per il PDF scegli «Salva come PDF» nella finestra di stampa');
    expect([button('Stampa / Salva PDF').disabled, button('Salva PDF/A').disabled]).toEqual([false, false]);
  });

  it('closes at once while laying out, and the run is cancelled', async () => {
    run.held = true;
    await open(false);
    act(() => run.onPage(1));
    act(() => (document.querySelector('.print-toolbar [aria-label="Chiudi anteprima"]') as HTMLButtonElement).click());
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => root.render(null));
    expect(run.cancelled).toBe(1);
  });
});

// @vitest-environment jsdom
import { act, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import { Modal, isModalOpen } from '../ui/Modal';
import { Toast } from './Toast';
import { DialogRouter } from './DialogRouter';
import { DIALOGS } from './wiring';
import { createOpenFilesTaker } from './useOpenFiles';
import { handleShortcut } from './useShortcuts';
import { ViewBoundary, ViewFault } from './ViewBoundary';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);

afterEach(() => act(() => root.render(null)));

function press(key: string) {
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  });
}

describe('Modal', () => {
  function Stack({ onOuterClose }: { onOuterClose: () => void }) {
    const [inner, setInner] = useState(true);
    return (
      <Modal title="Esterno" onClose={onOuterClose}>
        <input aria-label="primo" />
        {inner && (
          <Modal title="Interno" onClose={() => setInner(false)}>
            <button type="button">ok</button>
          </Modal>
        )}
      </Modal>
    );
  }

  it('closes only the topmost of stacked dialogs on Escape', () => {
    const outerClosed = vi.fn();
    const bubbled = vi.fn();
    window.addEventListener('keydown', bubbled);
    act(() => root.render(<Stack onOuterClose={outerClosed} />));
    expect(container.querySelectorAll('[role="dialog"]')).toHaveLength(2);
    press('Escape');
    expect(container.querySelectorAll('[role="dialog"]')).toHaveLength(1);
    expect(outerClosed).not.toHaveBeenCalled();
    press('Escape');
    expect(outerClosed).toHaveBeenCalledTimes(1);
    expect(bubbled).not.toHaveBeenCalled();
    window.removeEventListener('keydown', bubbled);
  });

  it('labels the dialog by its title, focuses the first control and closes on the backdrop only', () => {
    const closed = vi.fn();
    act(() =>
      root.render(
        <Modal title="Titolo" onClose={closed} footer={<button type="button">Fatto</button>}>
          <input aria-label="campo" />
        </Modal>,
      ),
    );
    const dialog = container.querySelector('[role="dialog"]')!;
    expect(document.getElementById(dialog.getAttribute('aria-labelledby')!)?.textContent).toBe('Titolo');
    expect(document.activeElement?.getAttribute('aria-label')).toBe('campo');
    expect(isModalOpen()).toBe(true);
    act(() => dialog.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(closed).not.toHaveBeenCalled();
    act(() => container.querySelector('.modal-backdrop')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(closed).toHaveBeenCalledTimes(1);
    act(() => root.render(null));
    expect(isModalOpen()).toBe(false);
  });
});

describe('files opened from outside', () => {
  it('opens the last path and takes again for an event that came during a take', async () => {
    const pending: string[][] = [['/a.scriptor', '/b.scriptor'], ['/c.scriptor']];
    let releaseFirst!: () => void;
    const firstTake = new Promise<void>((resolve) => (releaseFirst = resolve));
    let takes = 0;
    const take = vi.fn(async () => {
      takes += 1;
      if (takes === 1) await firstTake;
      return pending.shift() ?? [];
    });
    const opened: string[] = [];
    const run = createOpenFilesTaker(take, async (path) => {
      opened.push(path);
    });
    const first = run();
    const duringTake = run();
    await duringTake;
    expect(take).toHaveBeenCalledTimes(1);
    releaseFirst();
    await first;
    expect(take).toHaveBeenCalledTimes(2);
    expect(opened).toEqual(['/b.scriptor', '/c.scriptor']);
  });

  it('clears the busy flag after a failed take', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const take = vi.fn().mockRejectedValueOnce(new Error('no shell')).mockResolvedValue(['/x.scriptor']);
    const opened: string[] = [];
    const run = createOpenFilesTaker(take, async (path) => {
      opened.push(path);
    });
    await run();
    await run();
    expect(opened).toEqual(['/x.scriptor']);
    errors.mockRestore();
  });
});

describe('shortcuts', () => {
  afterEach(() => useAppStore.getState().close());

  function shortcut(key: string, init: KeyboardEventInit = {}): boolean {
    const event = new KeyboardEvent('keydown', { key, ctrlKey: true, cancelable: true, ...init });
    handleShortcut(event);
    return event.defaultPrevented;
  }

  it('routes Ctrl+, to the application settings without a thesis and to the thesis settings with one', () => {
    expect(shortcut(',')).toBe(true);
    expect(useAppStore.getState().dialog).toBe('appSettings');
    useAppStore.getState().load(createProject({ title: 'Tesi' }), null);
    useAppStore.getState().openDialog('settings', { tab: 'pagina' });
    useAppStore.getState().closeDialog();
    shortcut(',', { metaKey: true, ctrlKey: false });
    expect(useAppStore.getState()).toMatchObject({ dialog: 'settings', settingsTab: 'tesi' });
  });

  it('keeps the browser from saving the page even without a thesis, and leaves unknown keys alone', () => {
    expect(shortcut('s')).toBe(true);
    expect(shortcut('z')).toBe(false);
    expect(shortcut('f', { shiftKey: true })).toBe(false);
  });

  it('toggles focus mode with Ctrl+Shift+F and leaves it with Escape when no dialog is open', () => {
    useAppStore.getState().load(createProject({ title: 'Tesi' }), null);
    shortcut('F', { shiftKey: true });
    expect(useAppStore.getState().focusMode).toBe(true);
    useAppStore.getState().openDialog('export');
    handleShortcut(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(useAppStore.getState().focusMode).toBe(true);
    useAppStore.getState().closeDialog();
    handleShortcut(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(useAppStore.getState().focusMode).toBe(false);
  });

  it('drops a dialog id that shows nothing yet, so Escape still leaves focus mode', () => {
    const registered = DIALOGS.messaging;
    delete DIALOGS.messaging; // every dialog is wired now: take one away, as a feature not yet built
    try {
      useAppStore.getState().load(createProject({ title: 'Tesi' }), null);
      act(() => root.render(<DialogRouter />));
      shortcut('F', { shiftKey: true });
      act(() => useAppStore.getState().openDialog('messaging'));
      expect(useAppStore.getState().dialog).toBeNull();
      handleShortcut(new KeyboardEvent('keydown', { key: 'Escape' }));
      expect(useAppStore.getState().focusMode).toBe(false);
    } finally {
      DIALOGS.messaging = registered;
    }
  });
});

describe('toast', () => {
  afterEach(() => vi.useRealTimers());

  it('shows a newer message for its own full time and an error for 6 s', () => {
    vi.useFakeTimers();
    act(() => root.render(<Toast />));
    const shown = () => container.querySelector('[role="status"]')?.textContent ?? null;
    act(() => useAppStore.getState().notify('primo'));
    act(() => vi.advanceTimersByTime(1000));
    act(() => useAppStore.getState().notify('secondo'));
    act(() => vi.advanceTimersByTime(3100));
    expect(shown()).toBe('secondo');
    act(() => vi.advanceTimersByTime(200));
    expect(shown()).toBeNull();
    act(() => useAppStore.getState().notify('guasto', 'error'));
    act(() => vi.advanceTimersByTime(5900));
    expect(shown()).toBe('guasto');
    act(() => vi.advanceTimersByTime(200));
    expect(shown()).toBeNull();
  });
});

describe('ViewBoundary', () => {
  let broken = true;
  function Fragile() {
    if (broken) throw new Error('nodo sconosciuto');
    return <p>mostrato</p>;
  }
  const view = (resetKey: string) => (
    <>
      <ViewBoundary resetKey={resetKey} fallback={(error, retry) => <ViewFault error={error} retry={retry} />}>
        <Fragile />
      </ViewBoundary>
      <p>cornice</p>
    </>
  );

  it('keeps a fault inside its part, and draws it again on retry or a new key', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    broken = true;
    act(() => root.render(view('a')));
    expect(container.textContent).toContain('Questa parte della finestra non si è potuta mostrare.');
    expect(container.textContent).toContain('Dettagli: nodo sconosciuto');
    expect(container.textContent).toContain('cornice');
    broken = false;
    act(() => container.querySelector<HTMLButtonElement>('.view-fault button')!.click());
    expect(container.textContent).toContain('mostrato');

    broken = true;
    act(() => root.render(view('b')));
    expect(container.textContent).not.toContain('mostrato');
    broken = false;
    act(() => root.render(view('c')));
    expect(container.textContent).toContain('mostrato');
    errors.mockRestore();
  });
});

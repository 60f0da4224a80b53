// @vitest-environment jsdom
import { act, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Modal, isModalOpen } from './Modal';
import { createOpenFilesTaker } from './useOpenFiles';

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

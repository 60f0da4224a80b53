// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it, vi } from 'vitest';

vi.mock('../../shell/bridge', async () => (await import('../../document/testing/fakeShell')).frameworkMock);

const shell = await import('../../document/testing/fakeShell');
const { createEnvelope } = await import('../../document/envelope');
const { createProject } = await import('../../document/newProject');
const { useAppStore } = await import('../../document/store');
const { askUnlock, closeLock, openProtection } = await import('../../document/lock');
const { LockDialogs } = await import('./LockDialogs');

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const dialogTitle = () => container.querySelector('[role="dialog"] h2')?.textContent ?? null;
const button = (label: string) => [...container.querySelectorAll('button')].find((b) => b.textContent === label)!;

function type(input: HTMLInputElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

afterEach(() => {
  act(() => root.render(null));
  closeLock();
  useAppStore.getState().close();
  shell.reset();
});

it('stays open on Escape while a new recovery code is made, then shows the code', async () => {
  const { state } = await createEnvelope('{}', 'password-1', 'ABCDE-FGHJK');
  useAppStore.getState().load(createProject({ title: 'Segreta' }), '/t/s.scriptor');
  useAppStore.getState().setCrypto(state);
  act(() => root.render(<LockDialogs />));
  act(() => openProtection('recovery'));

  shell.hold('write_text_file');
  act(() => button('Genera nuovo codice').click());
  await vi.waitFor(() => expect(useAppStore.getState().crypto).not.toBe(state));
  act(() => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  });
  expect(dialogTitle()).toBe('Nuovo codice di recupero');

  // The held write may not have been reached yet: release until the file is written.
  await act(() =>
    vi.waitFor(() => {
      shell.release('write_text_file');
      expect(shell.files.has('/t/s.scriptor')).toBe(true);
    }),
  );
  await vi.waitFor(() => expect(dialogTitle()).toBe('Codice di recupero'));
  expect(container.querySelector('[data-testid="recovery-code"]')?.textContent).toMatch(/^([A-Z0-9]{5}-){6}[A-Z0-9]{2}$/);
});

it.each([
  ['password', '        ', true],
  ['password', '', false],
  ['recovery', '   ', false],
  ['recovery', ' abcde ', true],
] as const)('unlock in %s mode with %j: "Apri" enabled is %s', async (mode, value, enabled) => {
  act(() => root.render(<LockDialogs />));
  let answer: unknown;
  act(() => void askUnlock('{"scriptor":"encrypted"}').then((given) => (answer = given)));
  if (mode === 'recovery') act(() => button('Ho dimenticato la password → usa il codice di recupero').click());
  type(container.querySelector<HTMLInputElement>('[role="dialog"] input')!, value);
  expect(button('Apri').disabled).toBe(!enabled);
  if (!enabled) return;
  await act(async () => button('Apri').click());
  expect(answer).toEqual({ value, mode });
});

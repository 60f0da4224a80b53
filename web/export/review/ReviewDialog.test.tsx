// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { dialogAnswers, reset } from '../../document/testing/fakeShell';
import '../../app/wiring';
import { ReviewDialog } from './ReviewDialog';

vi.mock('../../shell/bridge', async () => (await import('../../document/testing/fakeShell')).frameworkMock);

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const store = () => useAppStore.getState();

const button = (name: string) => [...container.querySelectorAll('button')].find((b) => b.textContent === name)!;
const shownLine = () => container.querySelector('.form-error, .review-ok')?.textContent;
const settle = () => act(async () => {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 5));
});

function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  setter.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

function openDialog(supervisorEmail: string) {
  reset();
  const project = createProject({ title: 'Tesi X', author: 'Rossi', supervisor: 'Bianchi', supervisorEmail });
  project.chapters = [newChapter('Introduzione'), newChapter('Metodo')];
  store().load(project, '/tesi/x.scriptor');
  act(() => root.render(<ReviewDialog />));
  const boxes = container.querySelectorAll<HTMLInputElement>('.review-chapter input[type="checkbox"]');
  act(() => boxes[1].click());
  return project.chapters[1].id;
}

describe('the review dialog', () => {
  afterEach(() => act(() => root.render(null)));

  it('asks for the supervisor’s address before sending anything', () => {
    openDialog('  ');
    act(() => button('Invia i capitoli selezionati al relatore').click());
    expect(shownLine()).toBe('Inserisci prima l’e-mail del relatore qui sotto.');
    expect(store().project!.chapters[1].approval).toBeUndefined();
  });

  it('says that nothing went out when the save dialog was cancelled', async () => {
    openDialog('bianchi@uni.it');
    dialogAnswers.push(null);
    act(() => button('Invia i capitoli selezionati al relatore').click());
    await settle();
    expect(shownLine()).toBe('Nessun capitolo inviato.');
  });

  it('records a typed approval and shows the chapter as approved', async () => {
    const id = openDialog('bianchi@uni.it');
    dialogAnswers.push('/scelti/metodo.docx', '/tesi/x.scriptor');
    act(() => button('Invia i capitoli selezionati al relatore').click());
    await settle();
    expect(shownLine()).toBe('E-mail aperta.');
    const code = store().project!.chapters.find((c) => c.id === id)!.approval!.code;
    act(() => button('Registra approvazione').click());
    const [codeInput, nameInput] = container.querySelectorAll<HTMLInputElement>('.review-approval input');
    expect(nameInput.value).toBe('Bianchi');
    act(() => type(codeInput, code.replace(/-/g, '').toLowerCase()));
    act(() => button('Approva e blocca').click());
    await settle();
    expect(shownLine()).toBe('Capitolo approvato e bloccato.');
    expect(container.querySelector('.review-badge.is-approved')?.textContent).toBe('Approvato da Bianchi');
  });
});

// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import type { CommandHandler, ShellCall } from '../language/testing/fakeShell';
import { useTestSettings } from '../language/testing/settings';
import { MessagingDialog } from './MessagingDialog';
import { GOOD_CODE, HINT, installFakeTelegram, message, type FakeTelegram } from './testing/fakeTelegram';
import type { TgPeer } from './telegramTypes';
import { INITIAL_TELEGRAM_STATE, useTelegram } from './ui/telegram';

const exportDocx = vi.hoisted(() => vi.fn(async () => new Uint8Array([80, 75, 3, 4])));
vi.mock('../export/docx', () => ({ exportDocx }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);

// The shell behind the real jsdom window.
function intoWindow(handler: CommandHandler): ShellCall[] {
  const calls: ShellCall[] = [];
  window.__SCRIPTOR__ = {
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      calls.push({ name, args });
      return handler(name, args);
    },
    listen: async () => () => undefined,
  };
  return calls;
}

const bea: TgPeer = { id: 7, auth: 11, name: 'Bea', kind: 'user' };
let fake: FakeTelegram;

beforeEach(() => {
  useTestSettings({ telegramAccount: 'Ada Rossi (@ada)', telegramRecent: [bea] });
  useTelegram.setState({ ...INITIAL_TELEGRAM_STATE });
  useAppStore.getState().load({ ...createProject(), meta: { ...createProject().meta, title: 'La mia tesi' } }, null);
  exportDocx.mockClear();
  fake = installFakeTelegram({
    chats: [{ id: 1, auth: 0, name: '', kind: 'self' }, { id: -42, auth: 0, name: 'Seminario', kind: 'group' }, bea, { id: 5, auth: 3, name: '', kind: 'user' }],
  }, intoWindow);
});

afterEach(() => {
  act(() => root.render(null));
  delete window.__SCRIPTOR__;
});

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
const text = () => container.textContent ?? '';
const button = (label: string) => {
  const found = [...container.querySelectorAll('button')].find((b) => b.textContent?.trim() === label);
  if (!found) throw new Error(`no button ${label}`);
  return found;
};
const click = async (label: string) => {
  act(() => button(label).click());
  await settle();
};
const tabs = () => [...container.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent);
const radio = (label: string) => [...container.querySelectorAll('label')].find((l) => l.textContent === label)!.querySelector('input')!;

function type(element: HTMLInputElement | HTMLTextAreaElement, value: string) {
  act(() => {
    const prototype = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(prototype, 'value')!.set!.call(element, value);
    element.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

async function open() {
  act(() => root.render(<MessagingDialog />));
  await settle();
}

describe('the received tab', () => {
  it.each([
    [[message(1, { text: 'a' }), message(2, { text: 'b' }), message(3, { text: 'c' })], 'Ricevuti (3)'],
    [[], 'Ricevuti'],
  ])('counts the waiting messages in its tab', async (saved, label) => {
    fake.saved = saved;
    await open();
    expect(tabs()).toEqual([label, 'Invia', 'Account Telegram']);
  });

  it('says how many "Importa tutti" imported and how many wait for the user', async () => {
    fake.saved = [message(1, { text: 'idea' }), message(2, { media: { kind: 'pdf', name: 'a.pdf', mime: 'application/pdf', size: 2_400_000, duration: null, url: null, title: null } })];
    await open();
    expect(text()).toContain('a.pdf · 2,4 MB');
    await click('Importa tutti');
    expect(useAppStore.getState().toast?.text).toBe('1 messaggi importati; 1 da gestire uno per uno (PDF e altri file).');
    expect(tabs()[0]).toBe('Ricevuti (1)');
  });

  it('offers to connect when signed out', async () => {
    fake.signedIn = false;
    await open();
    await click('Collega Telegram');
    expect(container.querySelector('[aria-selected="true"]')?.textContent).toBe('Account Telegram');
  });
});

describe('the send tab', () => {
  async function openSend() {
    await open();
    await click('Invia');
  }
  const select = () => container.querySelector('select')!;
  const message_ = () => container.querySelector('textarea')!;

  it('lists recent chats first, each chat once, with its label', async () => {
    await openSend();
    expect([...select().options].map((o) => o.textContent)).toEqual([
      'Scegli una chat…', 'Bea', 'Messaggi salvati (a me stesso)', 'Seminario · gruppo', '(senza nome)',
    ]);
  });

  it('allows the DOCX without a text, not spaces without an attachment', async () => {
    await openSend();
    choose(select(), 'user:7');
    type(message_(), '   ');
    expect(button('Invia a mio nome').disabled).toBe(true);
    expect(button('Apri in WhatsApp').disabled).toBe(true);
    act(() => radio('La tesi in Word (.docx)').click());
    type(message_(), '');
    expect(button('Invia a mio nome').disabled).toBe(false);
    expect(button('Apri in WhatsApp').disabled).toBe(false);
  });

  it('sends the thesis as DOCX, then clears the text and keeps the attachment and the chat', async () => {
    await openSend();
    choose(select(), 'user:7');
    act(() => radio('La tesi in Word (.docx)').click());
    type(message_(), 'Ecco il capitolo');
    await click('Invia a mio nome');
    expect(fake.sent).toMatchObject([{ command: 'tg_send_bytes', peer: bea, text: 'Ecco il capitolo', name: 'La-mia-tesi.docx', base64: 'UEsDBA==' }]);
    expect(useAppStore.getState().toast?.text).toBe('Inviato su Telegram a Bea.');
    expect(message_().value).toBe('');
    expect(radio('La tesi in Word (.docx)').checked).toBe(true);
    expect(select().value).toBe('user:7');
  });

  it('shows why the DOCX could not be made, and sends nothing', async () => {
    exportDocx.mockRejectedValueOnce(new Error('Immagine non leggibile'));
    await openSend();
    choose(select(), 'group:-42');
    act(() => radio('La tesi in Word (.docx)').click());
    await click('Invia a mio nome');
    expect(text()).toContain('Immagine non leggibile');
    expect(fake.sent).toEqual([]);
  });

  it('sends the file the user picked, and keeps the choice when the dialog is cancelled', async () => {
    await openSend();
    choose(select(), 'user:7');
    act(() => radio('Un file dal computer').click());
    await settle();
    expect(radio('Nessuno').checked).toBe(true);
    fake.picked = '/home/ada/slide.pdf';
    act(() => radio('Un file dal computer').click());
    await settle();
    await click('Invia a mio nome');
    expect(fake.sent).toMatchObject([{ command: 'tg_send', peer: bea, text: '', filePath: '/home/ada/slide.pdf' }]);
    expect(button('slide.pdf')).toBeTruthy();
  });
});

describe('the account tab', () => {
  it('goes from the code to the password with its hint, and keeps the step on a wrong password', async () => {
    fake.signedIn = false;
    fake.twoStep = true;
    await open();
    await click('Account Telegram');
    type(container.querySelector('input[type="tel"]')!, '+39 333 1234567');
    await click('Ricevi il codice');
    expect(button('Accedi').disabled).toBe(true);
    type(container.querySelector('input[autocomplete="one-time-code"]')!, GOOD_CODE);
    await click('Accedi');
    expect(text()).toContain(`Suggerimento: ${HINT}`);
    type(container.querySelector('input[type="password"]')!, 'cane');
    await click('Accedi');
    expect(text()).toContain('Password non corretta.');
    expect(container.querySelector('input[autocomplete="current-password"]')).not.toBeNull();
  });

  it('keeps only the digits of a typed api_id', async () => {
    fake.signedIn = false;
    await open();
    await click('Account Telegram');
    act(() => container.querySelector('summary')!.click());
    act(() => radio('Usa credenziali mie').click());
    const apiId = [...container.querySelectorAll('.field')].find((f) => f.textContent?.startsWith('api_id'))!.querySelector('input')!;
    type(apiId, '12a-3');
    expect(apiId.value).toBe('123');
  });
});

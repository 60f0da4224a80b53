import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getAppSettings, useAppSettings } from '../../document/settings';
import { installPlainBrowser, type ShellCall } from '../../language/testing/fakeShell';
import { useTestSettings } from '../../language/testing/settings';
import { GOOD_CODE, HINT, inboxRequests, installFakeTelegram, message, PASSWORD, type FakeTelegram } from '../testing/fakeTelegram';
import {
  checkTelegramPassword, INITIAL_TELEGRAM_STATE, loadTelegramInbox, logoutTelegram, markTelegramHandled, refreshTelegramStatus,
  rememberTelegramChat, requestTelegramCode, signInTelegram, startTelegramSchedule, telegramCredentials, telegramErrorMessage,
  useTelegram,
} from './telegram';

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => message(from + i, { text: `n${from + i}` }));
const inboxIds = () => useTelegram.getState().inbox.map((m) => m.id);

let fake: FakeTelegram;

beforeEach(() => {
  useTestSettings({ telegramAccount: 'Ada Rossi (@ada)' });
  useTelegram.setState({ ...INITIAL_TELEGRAM_STATE });
  fake = installFakeTelegram();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function connect(saved = fake.saved) {
  fake.saved = saved;
  await refreshTelegramStatus();
  return loadTelegramInbox();
}

/** Handles the whole inbox, one message at a time, until nothing more comes. */
async function handleEverything(): Promise<number[]> {
  const handled: number[] = [];
  for (let round = 0; round < 10 && useTelegram.getState().inbox.length > 0; round += 1) {
    for (const m of [...useTelegram.getState().inbox]) {
      handled.push(m.id);
      await markTelegramHandled([m.id]);
    }
    await vi.waitFor(() => expect(useTelegram.getState().loading).toBe(false));
  }
  return handled;
}

describe('Telegram errors as the user reads them', () => {
  it.each([
    ['invalid-code', 'Codice non valido o scaduto: richiedine un altro.'],
    ['RPC error 400: PHONE_CODE_EXPIRED', 'Codice non valido o scaduto: richiedine un altro.'],
    ['invalid-password', 'Password non corretta.'],
    ['PASSWORD_HASH_INVALID', 'Password non corretta.'],
    ['signup-required', 'Questo numero non ha un account Telegram: crealo prima dall’app Telegram sul telefono.'],
    ['400 PHONE_NUMBER_INVALID', 'Numero non valido: scrivilo con il prefisso internazionale, ad esempio +39 333 1234567.'],
    ['API_ID_PUBLISHED_FLOOD', 'api_id o api_hash non validi: controllali su https://my.telegram.org.'],
    ['RPC error 420: FLOOD_WAIT_75', 'Telegram chiede di aspettare 75 secondi prima di riprovare.'],
    ['AUTH_KEY_UNREGISTERED', 'Il collegamento con Telegram è stato chiuso (forse dal telefono): accedi di nuovo.'],
    ['Connection reset by peer', 'Telegram non risponde: controlla la connessione.'],
    ['dns lookup failed', 'Telegram non risponde: controlla la connessione.'],
    ['Messaggio non trovato.', 'Messaggio non trovato.'],
  ])('%s', (text, expected) => {
    expect(telegramErrorMessage(new Error(text))).toBe(expected);
    expect(telegramErrorMessage(text)).toBe(expected);
  });
});

describe('the application pair', () => {
  it.each([
    ['12ab', 'abcdef0123456789abcdef0123456789', { id: 12, hash: 'abcdef0123456789abcdef0123456789' }],
    ['12', '  abc  ', { id: 12, hash: 'abc' }],
    ['ab12', 'abc', { id: 0, hash: '' }],
    ['12', '   ', { id: 0, hash: '' }],
    ['0', 'abc', { id: 0, hash: '' }],
    ['', '', { id: 0, hash: '' }],
  ])('api_id %j, api_hash %j', (telegramApiId, telegramApiHash, expected) => {
    useTestSettings({ telegramApiId, telegramApiHash });
    expect(telegramCredentials()).toEqual(expected);
  });
});

describe('signing in', () => {
  beforeEach(() => {
    fake.signedIn = false;
  });

  it('sends the phone without spaces, brackets and hyphens, and the code without spaces', async () => {
    useTestSettings({ telegramApiId: '123', telegramApiHash: 'h' });
    await requestTelegramCode(' +39 (555) 010-2030 ');
    expect(fake.calls.find((c) => c.name === 'tg_request_code')?.args).toEqual({ apiId: 123, apiHash: 'h', phone: '+395550102030' });
    expect(await signInTelegram(` ${GOOD_CODE.slice(0, 2)} ${GOOD_CODE.slice(2)} `)).toBe('ready');
    expect(useTelegram.getState()).toMatchObject({ conn: 'ready', account: 'Ada Rossi (@ada)' });
  });

  it('asks for the two-step password with its hint, and refuses a wrong one', async () => {
    fake.twoStep = true;
    await requestTelegramCode('+39 333 1234567');
    expect(await signInTelegram(GOOD_CODE)).toEqual({ hint: HINT });
    await expect(checkTelegramPassword('gatto')).rejects.toThrow('invalid-password');
    await checkTelegramPassword(PASSWORD);
    expect(useTelegram.getState().conn).toBe('ready');
  });

  it('offers only the newest page after a login over a long history', async () => {
    fake.saved = range(1, 500);
    useTestSettings({ telegramFrom: 42, telegramDone: [43] });
    await requestTelegramCode('+39 333 1234567');
    await signInTelegram(GOOD_CODE);
    expect(inboxIds()).toEqual(range(441, 500).map((m) => m.id));
    expect(getAppSettings()).toMatchObject({ telegramFrom: 440, telegramDone: [] });
    await handleEverything();
    expect(inboxIds()).toEqual([]);
    expect(getAppSettings()).toMatchObject({ telegramFrom: 500, telegramDone: [] });
  });

  it('offers the whole chat after a login when it is short', async () => {
    fake.saved = range(1, 5);
    useTestSettings({ telegramFrom: 3 });
    await requestTelegramCode('+39 333 1234567');
    await signInTelegram(GOOD_CODE);
    expect(inboxIds()).toEqual([1, 2, 3, 4, 5]);
    expect(getAppSettings().telegramFrom).toBe(0);
  });

  it('forgets the account and the bookkeeping on sign-out, even when the shell fails', async () => {
    fake.signedIn = true;
    await connect(range(1, 3));
    await rememberTelegramChat({ id: 7, auth: 1, name: 'Bea', kind: 'user' });
    fake.failing.set('tg_logout', 'network down');
    await logoutTelegram();
    expect(useTelegram.getState()).toMatchObject({ conn: 'login', account: '', inbox: [] });
    expect(getAppSettings()).toMatchObject({ telegramAccount: '', telegramFrom: 0, telegramDone: [], telegramRecent: [] });
  });
});

describe('the inbox and what is handled', () => {
  it('moves the mark to 12 once 12 and then 11 of [11, 12] are handled, and offers neither again', async () => {
    useTestSettings({ telegramAccount: 'Ada', telegramFrom: 10 });
    await connect(range(11, 12));
    await markTelegramHandled([12]);
    expect(getAppSettings()).toMatchObject({ telegramFrom: 10, telegramDone: [12] });
    await markTelegramHandled([11]);
    expect(getAppSettings()).toMatchObject({ telegramFrom: 12, telegramDone: [] });
    expect(await loadTelegramInbox()).toEqual([]);
  });

  it('offers all of 80 waiting messages across fetches, none passed over', async () => {
    const first = await connect(range(1, 80));
    expect(first.map((m) => m.id)).toEqual(range(21, 80).map((m) => m.id));
    expect(useTelegram.getState().complete).toBe(false);
    const handled = await handleEverything();
    expect(handled.sort((a, b) => a - b)).toEqual(range(1, 80).map((m) => m.id));
    expect(getAppSettings()).toMatchObject({ telegramFrom: 80, telegramDone: [] });
  });

  it('walks back past handled messages with beforeId, at most twenty requests', async () => {
    useTestSettings({ telegramAccount: 'Ada', telegramDone: range(41, 5000).map((m) => m.id) });
    await connect(range(1, 5000));
    const requests = inboxRequests(fake);
    expect(requests.length).toBe(20);
    expect(requests.slice(0, 2)).toEqual([
      { apiId: 0, afterId: 0, limit: 60 },
      { apiId: 0, afterId: 0, limit: 60, beforeId: 4941 },
    ]);
    expect(inboxIds()).toEqual([]);
    expect(useTelegram.getState().complete).toBe(false);
  });

  it('with only tagged messages on, offers the tag in any letter case', async () => {
    useTestSettings({ telegramAccount: 'Ada', telegramOnlyTag: true });
    await connect([message(1, { text: 'per la tesi #Scriptor' }), message(2, { text: 'la spesa' }), message(3, { text: '#SCRIPTOR' })]);
    expect(inboxIds()).toEqual([1, 3]);
  });

  it('keeps the inbox and says why when the fetch fails', async () => {
    await connect(range(1, 2));
    fake.failing.set('tg_saved_messages', 'FLOOD_WAIT_75');
    expect((await loadTelegramInbox()).map((m) => m.id)).toEqual([1, 2]);
    expect(useTelegram.getState()).toMatchObject({ loading: false, error: 'Telegram chiede di aspettare 75 secondi prima di riprovare.' });
  });

  it('reports a failed status check without throwing', async () => {
    fake.failing.set('tg_status', 'AUTH_KEY_UNREGISTERED');
    expect(await refreshTelegramStatus()).toBe('error');
    expect(useTelegram.getState().error).toBe('Il collegamento con Telegram è stato chiuso (forse dal telefono): accedi di nuovo.');
  });
});

describe('recent chats', () => {
  it('puts the newest first, once, and drops wrong shapes read from the settings', async () => {
    useTestSettings({ telegramRecent: [{ id: 1, auth: 0, name: 'A', kind: 'user' }, 'rotto', { id: 2, name: 'senza auth', kind: 'user' }] });
    await rememberTelegramChat({ id: 3, auth: 9, name: 'C', kind: 'group' });
    await rememberTelegramChat({ id: 1, auth: 0, name: 'A', kind: 'user' });
    expect(getAppSettings().telegramRecent).toEqual([{ id: 1, auth: 0, name: 'A', kind: 'user' }, { id: 3, auth: 9, name: 'C', kind: 'group' }]);
  });
});

describe('the background schedule', () => {
  it('waits for the settings before it decides, then checks and fetches', async () => {
    vi.useFakeTimers();
    useAppSettings.setState({ loaded: false, settings: { ...getAppSettings(), telegramAccount: '' } });
    fake.saved = range(1, 2);
    const stop = startTelegramSchedule();
    await vi.advanceTimersByTimeAsync(9000);
    expect(fake.calls.filter((c) => c.name === 'tg_status')).toEqual([]);
    useTestSettings({ telegramAccount: 'Ada' });
    await vi.advanceTimersByTimeAsync(0);
    expect(inboxIds()).toEqual([1, 2]);
    stop();
  });

  it('fetches two seconds after the last of a burst of update events', async () => {
    vi.useFakeTimers();
    const listeners: Array<[string, (payload: unknown) => void]> = [];
    fake = installFakeTelegram({ saved: range(1, 2) }, (handler) => {
      const calls: ShellCall[] = [];
      vi.stubGlobal('window', {
        __SCRIPTOR__: {
          invoke: async (name: string, args: Record<string, unknown> = {}) => {
            calls.push({ name, args });
            return handler(name, args);
          },
          listen: async (event: string, listener: (payload: unknown) => void) => {
            listeners.push([event, listener]);
            return () => undefined;
          },
        },
      });
      return calls;
    });
    await refreshTelegramStatus();
    const stop = startTelegramSchedule();
    await vi.advanceTimersByTimeAsync(0);
    expect(listeners.map(([event]) => event)).toEqual(['scriptor://telegram-update']);
    const [[, update]] = listeners;
    update(null);
    await vi.advanceTimersByTimeAsync(1500);
    update(null);
    await vi.advanceTimersByTimeAsync(1900);
    expect(inboxRequests(fake)).toEqual([]);
    await vi.advanceTimersByTimeAsync(100);
    expect(inboxIds()).toEqual([1, 2]);
    stop();
  });

  it('sends nothing for a user who never connected', async () => {
    vi.useFakeTimers();
    useTestSettings({ telegramAccount: '' });
    const stop = startTelegramSchedule();
    await vi.advanceTimersByTimeAsync(11 * 60 * 1000);
    expect(fake.calls.filter((c) => c.name.startsWith('tg_'))).toEqual([]);
    stop();
  });
});

describe('in a plain browser', () => {
  it('is off, fetches nothing and schedules nothing', async () => {
    installPlainBrowser();
    expect(await refreshTelegramStatus()).toBe('off');
    expect(await loadTelegramInbox()).toEqual([]);
    const stop = startTelegramSchedule();
    stop();
    expect(useTelegram.getState().conn).toBe('off');
  });
});

// The page's Telegram service: the connection every part of the page shares, sign-in, the
// inbox of the user's Saved Messages with its bookkeeping of what is handled, the chats and
// the sending helpers, and the background schedule that keeps the inbox fresh.
import { create } from 'zustand';
import { bytesToBase64 } from '../../document/base64';
import { getAppSettings, updateAppSettings, useAppSettings } from '../../document/settings';
import { i18nMark, translate } from '../../i18n';
import { convertFileSrc, invoke, listen } from '../../shell/bridge';
import { isDesktopApp } from '../../shell/platform';
import { peerKey, readTgMessages, readTgPeers, type TgMessage, type TgPeer } from '../telegramTypes';

/** The tag by which the user marks the messages meant for the thesis. */
export const TELEGRAM_TAG = '#scriptor';
/** Telegram's site for application developers (deployment setting) and its application page. */
export const TELEGRAM_DEV_SITE = 'https://my.telegram.org';
export const TELEGRAM_APPS_PAGE = `${TELEGRAM_DEV_SITE}/apps`;

export type TelegramConn = 'unknown' | 'off' | 'login' | 'ready' | 'error';

export interface TelegramState {
  conn: TelegramConn;
  /** The last error, already a user message. */
  error: string;
  /** Label of the connected account. */
  account: string;
  /** Messages still waiting to be handled, oldest first. */
  inbox: TgMessage[];
  loading: boolean;
  /** When the last inbox fetch succeeded (ms). */
  checkedAt: number;
  /** Whether the last fetch reached the handled mark, so nothing older waits unseen. */
  complete: boolean;
}

export const INITIAL_TELEGRAM_STATE: Readonly<TelegramState> = Object.freeze({
  conn: 'unknown', error: '', account: '', inbox: [], loading: false, checkedAt: 0, complete: false,
});

export const useTelegram = create<TelegramState>(() => ({ ...INITIAL_TELEGRAM_STATE }));

const setTelegram = (patch: Partial<TelegramState>) => useTelegram.setState(patch);

/** Inbox size; the fetches ask for as many per request. */
const INBOX_SIZE = 60;
/** Requests one fetch may make walking back to the older waiting messages. */
const MAX_PAGES = 20;
const DONE_KEPT = 1000;
const RECENT_KEPT = 8;
const CHATS_LIMIT = 80;
const FIRST_CHECK_MS = 8000;
const CHECK_EVERY_MS = 5 * 60 * 1000;
const UPDATE_SETTLE_MS = 2000;
const UPDATE_EVENT = 'scriptor://telegram-update';

/** The user's own application pair, or {0, ""} for the shell's built-in one. */
export function telegramCredentials(): { id: number; hash: string } {
  const { telegramApiId, telegramApiHash } = getAppSettings();
  const id = Number.parseInt(telegramApiId, 10);
  const hash = telegramApiHash.trim();
  return id > 0 && hash ? { id, hash } : { id: 0, hash: '' };
}

const apiId = () => telegramCredentials().id;

const ERROR_MESSAGES: ReadonlyArray<[(text: string) => boolean, string]> = [
  [(t) => t === 'invalid-code' || /PHONE_CODE_(INVALID|EXPIRED)/.test(t), i18nMark('Codice non valido o scaduto: richiedine un altro.')],
  [(t) => t === 'invalid-password' || t.includes('PASSWORD_HASH_INVALID'), i18nMark('Password non corretta.')],
  [(t) => t === 'signup-required', i18nMark('Questo numero non ha un account Telegram: crealo prima dall’app Telegram sul telefono.')],
  [(t) => t.includes('PHONE_NUMBER_INVALID'), i18nMark('Numero non valido: scrivilo con il prefisso internazionale, ad esempio +39 333 1234567.')],
  [(t) => /API_ID_INVALID|API_ID_PUBLISHED_FLOOD/.test(t), i18nMark('api_id o api_hash non validi: controllali su {site}.')],
];
const FLOOD_WAIT = /FLOOD_WAIT_(\d+)/;
const CLOSED = /AUTH_KEY_UNREGISTERED|SESSION_REVOKED|AUTH_KEY_INVALID/;
const UNREACHABLE = /connect|network|timed out|dns|io error/i;

/** A Telegram failure as the user reads it; a text not recognised stays as it is. */
export function telegramErrorMessage(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  const known = ERROR_MESSAGES.find(([matches]) => matches(text));
  if (known) return translate(known[1], { site: TELEGRAM_DEV_SITE });
  const flood = FLOOD_WAIT.exec(text);
  if (flood) return translate('Telegram chiede di aspettare {n} secondi prima di riprovare.', { n: flood[1] });
  if (CLOSED.test(text)) return translate('Il collegamento con Telegram è stato chiuso (forse dal telefono): accedi di nuovo.');
  if (UNREACHABLE.test(text)) return translate('Telegram non risponde: controlla la connessione.');
  return text;
}

interface TgMe {
  name: string;
  username: string | null;
}

function accountLabel(me: TgMe): string {
  return me.username ? `${me.name} (@${me.username})` : me.name;
}

/** Asks the shell whether the user is signed in; never throws. */
export async function refreshTelegramStatus(): Promise<TelegramConn> {
  if (!isDesktopApp()) {
    setTelegram({ conn: 'off' });
    return 'off';
  }
  try {
    const status = await invoke<{ state: string; me: TgMe | null }>('tg_status', { apiId: apiId() });
    if (status.state === 'ready' && status.me) {
      const account = accountLabel(status.me);
      if (account !== getAppSettings().telegramAccount) void updateAppSettings({ telegramAccount: account });
      setTelegram({ conn: 'ready', account, error: '' });
      return 'ready';
    }
    setTelegram({ conn: 'login', account: '', error: '' });
    return 'login';
  } catch (error) {
    setTelegram({ conn: 'error', error: telegramErrorMessage(error) });
    return 'error';
  }
}

/** Asks Telegram to send a login code; the phone loses spaces, brackets and hyphens. */
export async function requestTelegramCode(phone: string): Promise<void> {
  const { id, hash } = telegramCredentials();
  await invoke('tg_request_code', { apiId: id, apiHash: hash, phone: phone.replace(/[\s()-]/g, '') });
}

const PASSWORD_PREFIX = 'password:';

/** "ready", or the hint of the two-step password the account still asks for. */
export async function signInTelegram(code: string): Promise<'ready' | { hint: string }> {
  const answer = await invoke<string>('tg_sign_in', { apiId: apiId(), code: code.replace(/\s/g, '') });
  if (answer.startsWith(PASSWORD_PREFIX)) return { hint: answer.slice(PASSWORD_PREFIX.length) };
  await afterTelegramLogin();
  return 'ready';
}

export async function checkTelegramPassword(password: string): Promise<void> {
  await invoke('tg_check_password', { apiId: apiId(), password });
  await afterTelegramLogin();
}

function savedMessages(afterId: number, beforeId = 0): Promise<TgMessage[]> {
  const args = { apiId: apiId(), afterId, limit: INBOX_SIZE, ...(beforeId > 0 ? { beforeId } : {}) };
  return invoke('tg_saved_messages', args).then(readTgMessages);
}

/**
 * A fresh login offers the newest messages, not the whole history: the mark starts just
 * below the newest page when more than a page waits.
 */
export async function afterTelegramLogin(): Promise<void> {
  await updateAppSettings({ telegramFrom: 0, telegramDone: [] });
  if ((await refreshTelegramStatus()) !== 'ready') return;
  try {
    const newest = await savedMessages(0);
    if (newest.length >= INBOX_SIZE) await updateAppSettings({ telegramFrom: newest[0].id - 1 });
  } catch {
    // The inbox fetch below reports it.
  }
  await loadTelegramInbox();
}

export async function logoutTelegram(): Promise<void> {
  await invoke('tg_logout').catch(() => {
    // Signed out here all the same: the session file is the shell's to remove.
  });
  void updateAppSettings({ telegramAccount: '', telegramFrom: 0, telegramDone: [], telegramRecent: [] });
  setTelegram({ conn: 'login', account: '', inbox: [], complete: false });
}

function isOffered(message: TgMessage, done: ReadonlySet<number>, onlyTagged: boolean): boolean {
  return !done.has(message.id) && (!onlyTagged || message.text.toLowerCase().includes(TELEGRAM_TAG));
}

/**
 * Walks back from the newest saved message until a page comes back short (the handled mark is
 * reached) or a full inbox is collected, so older waiting messages are offered on a later
 * fetch instead of being passed over.
 */
async function collectInbox(): Promise<{ inbox: TgMessage[]; complete: boolean }> {
  const { telegramFrom, telegramDone, telegramOnlyTag } = getAppSettings();
  const done = new Set(telegramDone);
  let inbox: TgMessage[] = [];
  let beforeId = 0;
  for (let page = 0; page < MAX_PAGES; page += 1) {
    const messages = await savedMessages(telegramFrom, beforeId);
    inbox = [...messages.filter((message) => isOffered(message, done, telegramOnlyTag)), ...inbox];
    if (messages.length < INBOX_SIZE) return { inbox, complete: true };
    if (inbox.length >= INBOX_SIZE) break;
    beforeId = messages[0].id;
  }
  return { inbox, complete: false };
}

// Nothing waits above the mark but the handled messages `done`: the mark moves past them,
// and the next fetch is again one request.
function passHandled(done: number[]): Promise<void> {
  return updateAppSettings({ telegramFrom: Math.max(getAppSettings().telegramFrom, ...done), telegramDone: [] });
}

/** Fetches the waiting messages; never throws (a failure is the store's error, the inbox stays). */
export async function loadTelegramInbox(): Promise<TgMessage[]> {
  if (!isDesktopApp() || useTelegram.getState().conn !== 'ready') return useTelegram.getState().inbox;
  setTelegram({ loading: true });
  try {
    const { inbox, complete } = await collectInbox();
    setTelegram({ inbox, complete, checkedAt: Date.now(), error: '' });
    const { telegramDone } = getAppSettings();
    if (complete && inbox.length === 0 && telegramDone.length > 0) await passHandled(telegramDone);
  } catch (error) {
    setTelegram({ error: telegramErrorMessage(error) });
  } finally {
    setTelegram({ loading: false });
  }
  return useTelegram.getState().inbox;
}

/**
 * Handled messages never come back. The mark moves past them only once the inbox empties
 * after a walk that reached it; until then they are remembered one by one.
 */
export async function markTelegramHandled(ids: number[]): Promise<void> {
  const handled = new Set(ids);
  const { inbox, complete } = useTelegram.getState();
  const left = inbox.filter((message) => !handled.has(message.id));
  setTelegram({ inbox: left });
  const done = [...getAppSettings().telegramDone, ...ids];
  if (left.length === 0 && complete) return passHandled(done);
  await updateAppSettings({ telegramDone: done.slice(-DONE_KEPT) });
  if (left.length === 0) void loadTelegramInbox();
}

export function ignoreAllTelegram(): Promise<void> {
  return markTelegramHandled(useTelegram.getState().inbox.map((message) => message.id));
}

/** The user's chats, newest first; none outside the desktop shell. */
export async function loadTelegramChats(): Promise<TgPeer[]> {
  if (!isDesktopApp()) return [];
  return readTgPeers(await invoke('tg_dialogs', { apiId: apiId(), limit: CHATS_LIMIT }));
}

/** The recent recipients kept in the settings, the well-formed ones only. */
export function recentTelegramChats(): TgPeer[] {
  return readTgPeers(getAppSettings().telegramRecent);
}

export async function rememberTelegramChat(peer: TgPeer): Promise<void> {
  const others = recentTelegramChats().filter((recent) => peerKey(recent) !== peerKey(peer));
  await updateAppSettings({ telegramRecent: [peer, ...others].slice(0, RECENT_KEPT) });
}

export async function sendTelegramText(peer: TgPeer, text: string): Promise<void> {
  await invoke('tg_send', { apiId: apiId(), peer, text, filePath: null });
  await rememberTelegramChat(peer);
}

/** Sends a file the user chose in the file dialog (the shell sends no other). */
export async function sendTelegramFile(peer: TgPeer, text: string, path: string): Promise<void> {
  await invoke('tg_send', { apiId: apiId(), peer, text, filePath: path });
  await rememberTelegramChat(peer);
}

export async function sendTelegramBytes(peer: TgPeer, text: string, name: string, bytes: Uint8Array): Promise<void> {
  await invoke('tg_send_bytes', { apiId: apiId(), peer, text, name, base64: bytesToBase64(bytes) });
  await rememberTelegramChat(peer);
}

export interface TelegramDownload {
  path: string;
  name: string;
  bytes(): Promise<Uint8Array>;
}

// The shell serves its downloads through the asset protocol: the bytes arrive once and as they
// are, not as Base64 text in a command's answer that the page decodes again.
async function readDownloaded(path: string): Promise<Uint8Array> {
  const answer = await fetch(convertFileSrc(path));
  if (!answer.ok) throw new Error(await answer.text());
  return new Uint8Array(await answer.arrayBuffer());
}

export async function downloadTelegramMessage(message: TgMessage): Promise<TelegramDownload> {
  const { path, name } = await invoke<{ path: string; name: string }>('tg_download', { apiId: apiId(), messageId: message.id });
  return { path, name, bytes: () => readDownloaded(path) };
}

// Before the settings are read telegramAccount is empty for everybody: the check waits, or a
// connected user's first check would find nobody to check for.
function settingsLoaded(): Promise<void> {
  if (useAppSettings.getState().loaded) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = useAppSettings.subscribe((state) => {
      if (!state.loaded) return;
      stop();
      resolve();
    });
  });
}

/**
 * Keeps the inbox fresh while the frame is mounted: soon after start, every five minutes, and
 * shortly after the shell says that Saved Messages changed. Nothing for a user who never
 * connected an account, and nothing at all outside the desktop shell.
 */
export function startTelegramSchedule(): () => void {
  if (!isDesktopApp()) return () => {};
  let stopped = false;
  const check = async () => {
    await settingsLoaded();
    if (stopped || !getAppSettings().telegramAccount) return;
    if (useTelegram.getState().conn === 'ready' || (await refreshTelegramStatus()) === 'ready') await loadTelegramInbox();
  };
  const first = setTimeout(() => void check(), FIRST_CHECK_MS);
  const every = setInterval(() => void check(), CHECK_EVERY_MS);
  let settle: ReturnType<typeof setTimeout> | undefined;
  const unlisten = listen(UPDATE_EVENT, () => {
    clearTimeout(settle);
    settle = setTimeout(() => {
      if (useTelegram.getState().conn === 'ready') void loadTelegramInbox();
    }, UPDATE_SETTLE_MS);
  });
  return () => {
    stopped = true;
    clearTimeout(first);
    clearInterval(every);
    clearTimeout(settle);
    void unlisten.then((stop) => stop()).catch(() => {});
  };
}

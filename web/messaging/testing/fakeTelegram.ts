// An in-memory Telegram behind the shell's tg_* commands, answering in the shapes the shell
// uses: a Saved Messages chat, a login with code and two-step password, chats, downloads (their
// bytes through the asset protocol) and the sends it received. Settings commands keep the record in memory too.
import { vi } from 'vitest';
import { useAppSettings } from '../../document/settings';
import { installFakeShell, type CommandHandler, type ShellCall } from '../../language/testing/fakeShell';
import { convertFileSrc } from '../../shell/bridge';
import type { TgMedia, TgMessage, TgPeer } from '../telegramTypes';

export const GOOD_CODE = '12345';
export const PASSWORD = 'Gatto segreto';
export const HINT = 'Gatto';

export interface FakeTelegram {
  calls: ShellCall[];
  /** Saved Messages, oldest first. */
  saved: TgMessage[];
  chats: TgPeer[];
  /** Downloaded bytes by message id (else three bytes). */
  files: Map<number, Uint8Array>;
  signedIn: boolean;
  /** The account asks for the two-step password. */
  twoStep: boolean;
  /** A command that fails, with its text. */
  failing: Map<string, string>;
  /** Everything sent: command, peer, text, file path or name and bytes. */
  sent: Array<{ command: string; peer: TgPeer; text: string; filePath?: string | null; name?: string; base64?: string }>;
  /** What the save and open dialogs answer. */
  saveTo: string | null;
  picked: string | null;
}

export function media(kind: TgMedia['kind'], patch: Partial<TgMedia> = {}): TgMedia {
  return { kind, name: null, mime: null, size: null, duration: null, url: null, title: null, ...patch };
}

export function message(id: number, patch: Partial<TgMessage> = {}): TgMessage {
  return { id, date: 1767200000 + id, text: '', album: null, media: null, forwarded: false, ...patch };
}

const DOWNLOADS = '/home/ada/.local/share/scriptor/telegram/files';

function savedMessages(fake: FakeTelegram, args: Record<string, unknown>): TgMessage[] {
  const limit = Number(args.limit);
  const cap = limit === 0 ? 1 : Math.min(limit, 200);
  const beforeId = Number(args.beforeId ?? 0);
  const newestFirst = fake.saved
    .filter((m) => m.id > Number(args.afterId) && (beforeId <= 0 || m.id < beforeId))
    .sort((a, b) => b.id - a.id);
  return newestFirst.slice(0, cap).reverse();
}

function downloadName(m: TgMessage): string {
  if (m.media?.name) return m.media.name;
  return m.media?.kind === 'photo' ? `telegram-foto-${m.id}.jpg` : `telegram-allegato-${m.id}.bin`;
}

/**
 * Puts the fake behind the shell bridge; `install` defaults to the recording fake shell (a
 * page test in jsdom passes one that keeps the real window).
 */
export function installFakeTelegram(setup: Partial<FakeTelegram> = {}, install: (handler: CommandHandler) => ShellCall[] = installFakeShell): FakeTelegram {
  const fake: FakeTelegram = {
    calls: [], saved: [], chats: [], files: new Map(), signedIn: true, twoStep: false, failing: new Map(), sent: [], saveTo: null, picked: null, ...setup,
  };
  let pending: 'none' | 'code' | 'password' = 'none';
  const handle = (name: string, args: Record<string, unknown>): unknown => {
    const failure = fake.failing.get(name);
    if (failure !== undefined) throw new Error(failure);
    switch (name) {
      case 'settings_read':
        return JSON.stringify(useAppSettings.getState().settings);
      case 'settings_write':
        return null;
      case 'tg_status':
        return fake.signedIn ? { state: 'ready', me: { name: 'Ada Rossi', username: 'ada', phone: '393331234567' } } : { state: 'login', me: null };
      case 'tg_request_code':
        pending = 'code';
        return null;
      case 'tg_sign_in':
        if (pending === 'none') throw new Error('Richiedi prima il codice.');
        if (args.code !== GOOD_CODE) throw new Error('invalid-code');
        if (fake.twoStep) {
          pending = 'password';
          return `password:${HINT}`;
        }
        pending = 'none';
        fake.signedIn = true;
        return 'ready';
      case 'tg_check_password':
        if (pending !== 'password') throw new Error('Richiedi prima il codice.');
        if (args.password !== PASSWORD) throw new Error('invalid-password');
        pending = 'none';
        fake.signedIn = true;
        return null;
      case 'tg_logout':
        fake.signedIn = false;
        return null;
      case 'tg_saved_messages':
        return savedMessages(fake, args);
      case 'tg_dialogs':
        return fake.chats.slice(0, Number(args.limit));
      case 'tg_download': {
        const m = fake.saved.find((candidate) => candidate.id === args.messageId);
        if (!m) throw new Error('Messaggio non trovato.');
        if (!m.media) throw new Error('Il messaggio non ha allegati.');
        return { path: `${DOWNLOADS}/${m.id}/${downloadName(m)}`, name: downloadName(m) };
      }
      case 'tg_send':
      case 'tg_send_bytes':
        fake.sent.push({ command: name, ...(args as { peer: TgPeer; text: string }) });
        return null;
      case 'dialog:save':
        return fake.saveTo;
      case 'dialog:open':
        return fake.picked;
      default:
        return null;
    }
  };
  fake.calls = install(handle);
  serveDownloads(fake);
  return fake;
}

// The shell's asset protocol for the downloaded files; any other address goes to the real fetch.
function serveDownloads(fake: FakeTelegram): void {
  const assets = convertFileSrc('');
  const realFetch = globalThis.fetch;
  vi.stubGlobal('fetch', async (input: string | URL, init?: RequestInit) => {
    const url = String(input);
    if (!url.startsWith(assets)) return realFetch(input, init);
    const path = decodeURIComponent(url.slice(assets.length));
    if (!path.startsWith(`${DOWNLOADS}/`)) return new Response('asset path not allowed by the asset scope', { status: 403 });
    const id = Number(path.slice(DOWNLOADS.length + 1).split('/')[0]);
    return new Response((fake.files.get(id) ?? new Uint8Array([1, 2, 3])) as Uint8Array<ArrayBuffer>);
  });
}

/** The tg_saved_messages requests made so far. */
export function inboxRequests(fake: FakeTelegram): Record<string, unknown>[] {
  return fake.calls.filter((call) => call.name === 'tg_saved_messages').map((call) => call.args);
}

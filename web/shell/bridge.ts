// The page side of the desktop shell: commands, events and the shell's own services.
// Everything here is available only inside the desktop window (see isDesktopApp).
import { PiecedText } from './piecedText';

export type EventHandler = (payload: unknown) => void;

interface ShellBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): Promise<() => void>;
}

declare global {
  interface Window {
    __SCRIPTOR__?: ShellBridge;
  }
}

function bridge(): ShellBridge {
  const shell = typeof window === 'undefined' ? undefined : window.__SCRIPTOR__;
  if (!shell) throw new Error('desktop shell not available');
  return shell;
}

export function hasShell(): boolean {
  return typeof window !== 'undefined' && window.__SCRIPTOR__ !== undefined;
}

type LongText = string | PiecedText;

// A command's string argument longer than this goes to the shell in parts first and the
// command gets {staged: id} in its place: one message of tens of megabytes holds the page
// for a tenth of a second while it is copied, a part of two megabytes for a few ms. The
// pieces of a PiecedText this long or longer are kept in the shell for the next write.
const PART_LENGTH = 1 << 21;
const KEPT_LENGTH = 1 << 18;
let lastStagedId = 0;
/** Texts kept staged by withTextSentOnce, each with the id of its staging. */
const sentOnce: Array<{ text: LongText; id: Promise<string> }> = [];
/** The long pieces the shell keeps, by the very string, with their keys. */
let kept = new Map<string, string>();
// Keys unique to this page, so a page loaded again never meets the keys of the last one.
const keyPrefix = Math.random().toString(36).slice(2);
// One pieced staging at a time: each one lets go of the kept pieces it did not use.
let piecedQueue: Promise<unknown> = Promise.resolve();

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;
const call = (name: string, args: Record<string, unknown>) => bridge().invoke(name, args);

/** `send` for each part of at most PART_LENGTH, a surrogate pair never cut. */
async function inParts(text: string, send: (part: string) => Promise<unknown>): Promise<void> {
  for (let start = 0; start < text.length; ) {
    let end = Math.min(text.length, start + PART_LENGTH);
    if (end < text.length && isHighSurrogate(text.charCodeAt(end - 1))) end -= 1;
    await send(text.slice(start, end));
    start = end;
  }
}

/** The key under which the shell keeps `piece`, sent now when it does not keep it yet. */
async function keep(piece: string): Promise<string> {
  const known = kept.get(piece);
  if (known !== undefined) return known;
  const key = `${keyPrefix}-${(lastStagedId += 1)}`;
  await inParts(piece, (part) => call('keep_part', { key, part }));
  kept.set(piece, key);
  return key;
}

/** One pieced staging or sending ahead at a time, in the order asked. */
function queuePieced<T>(run: () => Promise<T>): Promise<T> {
  const done = piecedQueue.then(run);
  piecedQueue = done.catch(() => {});
  return done;
}

async function stagePieces(id: string, text: PiecedText): Promise<void> {
  const used = new Map<string, string>();
  let short = '';
  const flush = async () => {
    await inParts(short, (part) => call('stage_text', { id, part }));
    short = '';
  };
  for (const piece of text.pieces) {
    if (piece.length < KEPT_LENGTH) {
      short += piece;
      if (short.length >= PART_LENGTH) await flush();
      continue;
    }
    await flush();
    const key = await keep(piece);
    used.set(piece, key);
    await call('stage_kept', { id, key });
  }
  await flush();
  const unused = [...kept].filter(([piece]) => !used.has(piece)).map(([, key]) => key);
  kept = used;
  if (unused.length > 0) await call('forget_kept', { keys: unused });
}

function stage(text: LongText): Promise<string> {
  const id = `t${(lastStagedId += 1)}`;
  if (typeof text === 'string') return inParts(text, (part) => call('stage_text', { id, part })).then(() => id);
  return queuePieced(() => stagePieces(id, text)).then(() => id);
}

function dropStaged(id: Promise<string>): void {
  id.then((staged) => call('drop_staged', { id: staged })).catch(() => {
    // The shell lets go of its texts when the window closes.
  });
}

const isLong = (value: unknown): value is LongText =>
  value instanceof PiecedText || (typeof value === 'string' && value.length > PART_LENGTH);

/** Commands (the shell's services have a colon in their names) with their long texts staged. */
async function invokeStaging(name: string, args: Record<string, unknown>): Promise<unknown> {
  const long = name.includes(':') ? [] : Object.entries(args).filter(([, value]) => isLong(value));
  if (long.length === 0) return bridge().invoke(name, args);
  const own: Array<Promise<string>> = [];
  try {
    const sent = { ...args };
    for (const [key, text] of long) {
      let id = sentOnce.find((held) => held.text === text)?.id;
      if (!id) own.push((id = stage(text as LongText)));
      sent[key] = { staged: await id };
    }
    return await bridge().invoke(name, sent);
  } finally {
    own.forEach(dropStaged);
  }
}

/** Calls a native command; rejects with the command's plain error text. */
export async function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await invokeStaging(name, args)) as T;
  } catch (e) {
    throw new Error(e instanceof Error ? e.message : String(e));
  }
}

/** Sends ahead the long pieces of `text` the shell does not keep yet, for a coming write. */
export async function sendAhead(text: PiecedText): Promise<void> {
  if (!hasShell()) return;
  await queuePieced(async () => {
    for (const piece of text.pieces) if (piece.length >= KEPT_LENGTH) await keep(piece);
  });
}

/** Runs `use`; every command given this very text meanwhile gets it from one trip to the shell. */
export async function withTextSentOnce<T>(text: LongText, use: () => Promise<T>): Promise<T> {
  if (!isLong(text) || !hasShell()) return use();
  const held = { text, id: stage(text) };
  held.id.catch(() => {
    // The commands that wait for it report the failure.
  });
  sentOnce.push(held);
  try {
    return await use();
  } finally {
    sentOnce.splice(sentOnce.indexOf(held), 1);
    dropStaged(held.id);
  }
}

/** Subscribes to a shell event; resolves to the function that ends the subscription. */
export function listen(event: string, handler: EventHandler): Promise<() => void> {
  return bridge().listen(event, handler);
}

// --- the shell's own services ------------------------------------------------------------

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface MessageDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  okLabel?: string;
  cancelLabel?: string;
}

/** The chosen path (a list with `multiple`), or null when the user cancelled. */
export function dialogOpen(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke('dialog:open', { ...options });
}

/** The chosen path, or null when the user cancelled. */
export function dialogSave(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke('dialog:save', { ...options });
}

/** Shows a desktop message box; true when the user chose OK. */
export function dialogMessage(message: string, options: MessageDialogOptions = {}): Promise<boolean> {
  return invoke('dialog:message', { ...options, message });
}

/** Opens an http(s), mailto, tel or whatsapp URL with the desktop's default handler. */
export async function openUrl(url: string): Promise<void> {
  await invoke('opener:open_url', { url });
}

/** Shows the file in the desktop's file manager (or opens its folder). */
export async function revealItemInDir(path: string): Promise<void> {
  await invoke('opener:reveal_item_in_dir', { path });
}

export type BaseDirectory =
  | 'AppData'
  | 'AppLocalData'
  | 'AppConfig'
  | 'AppCache'
  | 'Home'
  | 'Document'
  | 'Download'
  | 'Desktop'
  | 'Temp'
  | 'Picture'
  | 'Audio'
  | 'Video';

export function resolveDirectory(directory: BaseDirectory): Promise<string> {
  return invoke('path:resolve_directory', { directory });
}

export function appVersion(): Promise<string> {
  return invoke('app:version');
}

export async function toggleDevtools(): Promise<void> {
  await invoke('webview:internal_toggle_devtools');
}

/**
 * Prints the page. In the desktop window the shell starts the print job itself: the web view
 * ignores window.print() while a test drives it, and one road for both keeps the tested one
 * the user's.
 */
export async function printPage(): Promise<void> {
  if (hasShell()) await invoke('webview:print');
  else window.print();
}

export async function toggleMaximize(): Promise<void> {
  await invoke('window:internal_toggle_maximize');
}

/** The URL through which the page reads a local file of the asset scope (the models). */
export function convertFileSrc(path: string): string {
  return `scriptor-asset://localhost/${encodeURIComponent(path)}`;
}

// The page side of the desktop shell: commands, events and the shell's own services.
// Everything here is available only inside the desktop window (see isDesktopApp).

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

/** Calls a native command; rejects with the command's plain error text. */
export async function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await bridge().invoke(name, args)) as T;
  } catch (e) {
    throw new Error(e instanceof Error ? e.message : String(e));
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

export async function toggleMaximize(): Promise<void> {
  await invoke('window:internal_toggle_maximize');
}

/** The URL through which the page reads a local file of the asset scope (the models). */
export function convertFileSrc(path: string): string {
  return `scriptor-asset://localhost/${encodeURIComponent(path)}`;
}

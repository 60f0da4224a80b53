// A stand-in for the desktop shell in front-end tests: files in memory, every write
// recorded, dialogs answered from a queue, and any command holdable until released.
// Use with: vi.mock('../shell/bridge', async () => (await import('./testing/fakeShell')).frameworkMock);

import { NOT_UTF8_TEXT } from '../../shell/notText';

export const files = new Map<string, string>();
export const writes: Array<{ path: string; contents: string }> = [];
/** The name of every command called, in order. */
export const commands: string[] = [];
/** Answers of the next save and open dialogs, in order; null is a cancelled dialog. */
export const dialogAnswers: Array<string | string[] | null> = [];
/** The options of every save and open dialog shown, in order. */
export const dialogs: Array<Record<string, unknown>> = [];
/** The user's documents folder, as the desktop names it. */
export const DOCUMENTS = '/home/studente/Documenti';
const holdNext = new Set<string>();
const held = new Map<string, Array<() => void>>();

export function hold(command: string): void {
  holdNext.add(command);
}

export function release(command: string): void {
  held.get(command)?.shift()?.();
}

export function reset(): void {
  files.clear();
  writes.length = 0;
  commands.length = 0;
  dialogAnswers.length = 0;
  dialogs.length = 0;
}

function dialog(options: Record<string, unknown>): string | string[] | null {
  dialogs.push(options);
  return dialogAnswers.shift() ?? null;
}

const decode = (base64: string) => new TextDecoder().decode(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));

function write(path: string, contents: string): null {
  files.set(path, contents);
  writes.push({ path, contents });
  return null;
}

export async function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  commands.push(name);
  if (holdNext.delete(name)) await new Promise<void>((resolve) => held.set(name, [...(held.get(name) ?? []), resolve]));
  const path = String(args.path);
  switch (name) {
    case 'autosave_write':
      files.set('autosave', String(args.contents));
      return null;
    case 'autosave_read':
      return files.get('autosave') ?? null;
    case 'read_text_file': {
      const text = files.get(path);
      if (text === undefined) throw new Error('No such file or directory (os error 2)');
      // A stored text holding U+FFFD stands for a file whose bytes are not UTF-8.
      if (text.includes('\uFFFD')) throw new Error(NOT_UTF8_TEXT);
      return text;
    }
    case 'write_text_file':
      if (path.startsWith('/unwritable')) throw new Error('Permission denied (os error 13)');
      return write(path, String(args.contents));
    case 'write_binary_file':
      return write(path, decode(String(args.base64)));
    case 'write_files_in_dir':
      for (const [name, base64] of args.files as [string, string][]) write(`${String(args.dir)}/${name}`, decode(base64));
      return null;
    case 'make_dirs':
      if (path.startsWith('/unwritable')) throw new Error('Permission denied (os error 13)');
      files.set(`${path}/`, '');
      return null;
    case 'paths_exist':
      return (args.paths as string[]).map((p) => files.has(p));
    default:
      throw new Error(`unexpected command ${name}`);
  }
}

export const frameworkMock = {
  invoke,
  withTextSentOnce: <T>(_text: unknown, use: () => Promise<T>) => use(),
  sendAhead: async () => {},
  listen: async () => () => {},
  hasShell: () => true,
  dialogOpen: async (options: Record<string, unknown> = {}) => dialog(options),
  dialogSave: async (options: Record<string, unknown> = {}) => dialog(options),
  resolveDirectory: async (directory: string) => (directory === 'Document' ? DOCUMENTS : '/home/studente'),
  openUrl: async () => {},
};

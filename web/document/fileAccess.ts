// File routines shared by every subsystem: the desktop dialogs and file commands, with
// downloads and a file input standing in for them in a plain browser.
import { dialogOpen, dialogSave, invoke, openUrl, resolveDirectory, type DialogFilter } from '../shell/bridge';
import type { PiecedText } from '../shell/piecedText';
import { isDesktopApp } from '../shell/platform';
import { translate } from '../i18n';
import { base64ToBytes, bytesToBase64 } from './base64';
import { baseName, joinPaths, parentFolder } from './fileNames';
import { useAppStore } from './store';
import { claimWrite, type WriteTicket } from './writeOrder';

/** A dialog filter whose name is the Italian label; it is translated when the dialog is shown. */
export type FileFilter = DialogFilter;

export type FileData = string | Uint8Array | PiecedText;

export interface OpenedText {
  name: string;
  path: string | null;
  text: string;
}

export interface OpenedBinary {
  name: string;
  path: string | null;
  bytes: Uint8Array;
}

/** What `saveFile` and `saveFilesToFolder` answer after a browser download. */
export const DOWNLOADED = 'downloaded';

const encoder = new TextEncoder();

function dataBytes(data: FileData): Uint8Array {
  return data instanceof Uint8Array ? data : encoder.encode(String(data));
}

function dialogFilters(filters: FileFilter[]): FileFilter[] {
  return filters.map((filter) => ({ name: translate(filter.name), extensions: filter.extensions }));
}

/**
 * Where a file dialog starts: the open thesis's folder, else the user's documents folder (never
 * the folder the application happened to be started from).
 */
async function dialogFolder(): Promise<string | undefined> {
  const thesis = useAppStore.getState().filePath;
  if (thesis && parentFolder(thesis)) return parentFolder(thesis);
  for (const directory of ['Document', 'Home'] as const) {
    const folder = await resolveDirectory(directory).catch(() => '');
    if (folder) return folder;
  }
  return undefined;
}

async function openDialog(options: { multiple: boolean; directory?: boolean; filters?: FileFilter[] }): Promise<string[]> {
  const filters = options.filters && dialogFilters(options.filters);
  return asList(await dialogOpen({ ...options, filters, defaultPath: await dialogFolder() }));
}

/** A save dialog proposing `name` in the dialog folder, unless the name brings a folder of its own. */
async function saveDialog(name: string, filters: FileFilter[]): Promise<string | null> {
  const folder = parentFolder(name) ? undefined : await dialogFolder();
  return dialogSave({ defaultPath: folder ? joinPaths(folder, name) : name, filters: dialogFilters(filters) });
}

function asList(answer: string | string[] | null): string[] {
  if (answer === null) return [];
  return Array.isArray(answer) ? answer : [answer];
}

// --- browser stand-ins -------------------------------------------------------------

/**
 * A hidden file input; resolves with the chosen files, empty when the picker was dismissed.
 * `types` adds media types (such as "audio/*") to the accepted extensions.
 */
export function pickBrowserFiles(filters: FileFilter[], multiple: boolean, types: string[] = []): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = multiple;
    input.accept = [...filters.flatMap((filter) => filter.extensions.map((ext) => `.${ext}`)), ...types].join(',');
    input.style.display = 'none';
    const finish = (files: File[]) => {
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => finish(Array.from(input.files ?? [])));
    input.addEventListener('cancel', () => finish([]));
    document.body.append(input);
    input.click();
  });
}

/** A browser download of the data; also used on the desktop for files the web view saves itself. */
export function download(name: string, data: FileData, mime = 'application/octet-stream'): void {
  const bytes = dataBytes(data);
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mime }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), 2000);
}

const pause = (ms: number) => new Promise((resolve) => window.setTimeout(resolve, ms));

// --- reading ---------------------------------------------------------------------------

export function readTextFile(path: string): Promise<string> {
  return invoke<string>('read_text_file', { path });
}

export async function readBinaryFile(path: string): Promise<Uint8Array> {
  return base64ToBytes(await invoke<string>('read_binary_file', { path }));
}

export async function openTextFile(filters: FileFilter[]): Promise<OpenedText | null> {
  if (!isDesktopApp()) {
    const [file] = await pickBrowserFiles(filters, false);
    return file ? { name: file.name, path: null, text: await file.text() } : null;
  }
  const [path] = await openDialog({ multiple: false, filters });
  return path ? { name: baseName(path), path, text: await readTextFile(path) } : null;
}

export async function openBinaryFiles(filters: FileFilter[]): Promise<OpenedBinary[]> {
  if (!isDesktopApp()) {
    const files = await pickBrowserFiles(filters, true);
    return Promise.all(files.map(async (file) => ({ name: file.name, path: null, bytes: new Uint8Array(await file.arrayBuffer()) })));
  }
  const paths = await openDialog({ multiple: true, filters });
  return Promise.all(paths.map(async (path) => ({ name: baseName(path), path, bytes: await readBinaryFile(path) })));
}

/** A chosen file whose size is known before anything is read. */
export interface ChosenFile {
  name: string;
  path: string | null;
  size: number;
  read(): Promise<Uint8Array>;
}

export function fileSize(path: string): Promise<number> {
  return invoke<number>('file_size', { path });
}

/** Files chosen in the dialog, each with its size, read only when asked. */
export async function chooseFiles(filters: FileFilter[]): Promise<ChosenFile[]> {
  if (!isDesktopApp()) {
    const files = await pickBrowserFiles(filters, true);
    return files.map((file) => ({ name: file.name, path: null, size: file.size, read: async () => new Uint8Array(await file.arrayBuffer()) }));
  }
  const paths = asList(await dialogOpen({ multiple: true, filters: dialogFilters(filters) }));
  return Promise.all(paths.map(async (path) => ({ name: baseName(path), path, size: await fileSize(path), read: () => readBinaryFile(path) })));
}

export async function openBinaryFile(filters: FileFilter[]): Promise<OpenedBinary | null> {
  if (!isDesktopApp()) {
    const [file] = await pickBrowserFiles(filters, false);
    return file ? { name: file.name, path: null, bytes: new Uint8Array(await file.arrayBuffer()) } : null;
  }
  const [path] = await openDialog({ multiple: false, filters });
  return path ? { name: baseName(path), path, bytes: await readBinaryFile(path) } : null;
}

// --- writing ---------------------------------------------------------------------------

async function writeFile(path: string, data: FileData): Promise<void> {
  if (!(data instanceof Uint8Array)) await invoke('write_text_file', { path, contents: data });
  else await invoke('write_binary_file', { path, base64: bytesToBase64(data) });
}

export interface SaveRequest {
  /** Written without a dialog when given. */
  path?: string | null;
  defaultName: string;
  filters: FileFilter[];
  data: FileData;
  mime?: string;
  /** Orders this write against other writes of the thesis; a stale one is dropped. */
  ticket?: WriteTicket;
}

/**
 * The written path, null when the dialog was cancelled, or DOWNLOADED in a browser. A write
 * whose ticket lost to a newer write still answers the path: that file holds newer data.
 */
export async function saveFile(request: SaveRequest): Promise<string | null> {
  if (!isDesktopApp()) {
    download(request.defaultName, request.data, request.mime);
    return DOWNLOADED;
  }
  const path = request.path || (await saveDialog(request.defaultName, request.filters));
  if (!path) return null;
  if (request.ticket === undefined || claimWrite(path, request.ticket)) await writeFile(path, request.data);
  return path;
}

export interface NamedData {
  name: string;
  data: FileData;
  mime?: string;
}

/** The chosen folder, null when cancelled, or DOWNLOADED in a browser. */
export async function saveFilesToFolder(files: NamedData[]): Promise<string | null> {
  if (!isDesktopApp()) {
    for (const [index, file] of files.entries()) {
      if (index > 0) await pause(350);
      download(file.name, file.data, file.mime);
    }
    return DOWNLOADED;
  }
  const dir = await pickFolder();
  if (!dir) return null;
  await invoke('write_files_in_dir', { dir, files: files.map((file) => [file.name, bytesToBase64(dataBytes(file.data))]) });
  return dir;
}

/** Creates the folder when missing; the name is used as given (callers pass safe names). */
export async function writeFileInFolder(folder: string, name: string, data: FileData): Promise<string> {
  await invoke('make_dirs', { path: folder });
  const path = joinPaths(folder, name);
  await writeFile(path, data);
  return path;
}

export async function pickFolder(): Promise<string | null> {
  if (!isDesktopApp()) return null;
  const [dir] = await openDialog({ directory: true, multiple: false });
  return dir ?? null;
}

export async function openExternal(url: string): Promise<void> {
  if (!isDesktopApp()) {
    window.open(url, '_blank', 'noopener');
    return;
  }
  await openUrl(url);
}

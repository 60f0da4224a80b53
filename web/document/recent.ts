// Recently opened thesis files, newest first, kept in local storage.
import { invoke } from '../shell/bridge';
import { isDesktopApp } from '../shell/platform';

export interface RecentFile {
  path: string;
  title: string;
  openedAt: number;
}

const RECENT_KEY = 'scriptor.recent';
const MAX_RECENT = 8;

function isRecentFile(value: unknown): value is RecentFile {
  const entry = value as RecentFile;
  return typeof entry === 'object' && entry !== null && typeof entry.path === 'string' && typeof entry.title === 'string';
}

function readStored(): RecentFile[] {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(RECENT_KEY) ?? '[]');
    return Array.isArray(value) ? value.filter(isRecentFile) : [];
  } catch {
    return [];
  }
}

function store(list: RecentFile[]): void {
  try {
    localStorage.setItem(RECENT_KEY, JSON.stringify(list));
  } catch {
    // Storage full or unavailable: the list is a convenience only.
  }
}

export function addRecent(path: string, title: string): void {
  const rest = readStored().filter((entry) => entry.path !== path);
  store([{ path, title, openedAt: Date.now() }, ...rest].slice(0, MAX_RECENT));
}

export function removeRecent(path: string): void {
  store(readStored().filter((entry) => entry.path !== path));
}

/** The stored list without the files that no longer exist (checked on the desktop only). */
export async function listRecent(): Promise<RecentFile[]> {
  const list = readStored();
  if (!isDesktopApp() || list.length === 0) return list;
  let exists: boolean[];
  try {
    exists = await invoke<boolean[]>('paths_exist', { paths: list.map((entry) => entry.path) });
  } catch {
    return list;
  }
  const kept = list.filter((_, index) => exists[index] === true);
  if (kept.length !== list.length) store(kept);
  return kept;
}

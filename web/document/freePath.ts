// Where a new copy goes beside files that must stay: the first free "name (n).ext".
import { invoke } from '../shell/bridge';
import { joinPaths } from './fileNames';

/** "Tesi.docx" with n = 2 → "Tesi (2).docx"; n = 1 is the name itself. */
function numberedName(name: string, n: number): string {
  if (n === 1) return name;
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
}

/**
 * The first of folder/name, folder/name (2), … that does not exist (or is `reusable`, a copy
 * of our own that may be replaced), asked of the shell ten at a time.
 */
export async function firstFreePath(folder: string, name: string, reusable?: string): Promise<string> {
  for (let n = 1; ; n += 10) {
    const candidates = Array.from({ length: 10 }, (_, i) => joinPaths(folder, numberedName(name, n + i)));
    const exists = await invoke<boolean[]>('paths_exist', { paths: candidates });
    const free = candidates.find((candidate, i) => !exists[i] || candidate === reusable);
    if (free) return free;
  }
}

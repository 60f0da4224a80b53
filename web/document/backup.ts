// The automatic backup after an explicit save, and the review folder beside it, both in a
// folder per thesis under the user's backup folder. A folder is marked with the id of the
// thesis that owns it; another thesis of the same title and author gets a folder of its own.
import { isDesktopApp } from '../shell/platform';
import { translate } from '../i18n';
import { isEncrypted, sealedUnderState, type CryptoState } from './envelope';
import { type FileData, readTextFile, writeFileInFolder } from './fileAccess';
import { joinPaths, sanitizeFileName, thesisFolderName } from './fileNames';
import type { Project } from './project';
import { getAppSettings } from './settings';
import { useAppStore } from './store';
import { parseProject, thesisPieces } from './thesisFormat';
import { invoke } from '../shell/bridge';

/** Backups closer together than this are skipped; the pause is shared by every thesis of a run. */
export const BACKUP_PAUSE_MS = 20_000;
let lastAttemptAt = Number.NEGATIVE_INFINITY;

/** Holds the id of the thesis the folder belongs to. */
const OWNER_FILE = '.scriptor-thesis';

interface ThesisFolder {
  path: string;
  /** The owner file names this thesis already. */
  marked: boolean;
}

function backupFileName(project: Project): string {
  return `${sanitizeFileName(project.meta.title)}.scriptor`;
}

/** Whether the backup found in a folder without an owner file was written by this thesis. */
function isOwnBackup(text: string, project: Project, crypto: CryptoState | null): boolean {
  if (isEncrypted(text)) return crypto !== null && sealedUnderState(text, crypto);
  try {
    return parseProject(text).id === project.id;
  } catch {
    return false;
  }
}

/** Null when the folder belongs to another thesis. */
async function claimable(path: string, project: Project, crypto: CryptoState | null): Promise<ThesisFolder | null> {
  const owner = joinPaths(path, OWNER_FILE);
  const backup = joinPaths(path, 'Backup', backupFileName(project));
  const [hasOwner, hasBackup] = await invoke<boolean[]>('paths_exist', { paths: [owner, backup] });
  if (hasOwner) return (await readTextFile(owner)).trim() === project.id ? { path, marked: true } : null;
  // A folder from before owner files: the backup inside tells whose it is.
  if (hasBackup && !isOwnBackup(await readTextFile(backup), project, crypto)) return null;
  return { path, marked: false };
}

/** The plain name, then the name with the id's first characters, then with the whole id. */
async function thesisFolder(project: Project, crypto: CryptoState | null): Promise<ThesisFolder | null> {
  const { backupFolder } = getAppSettings();
  if (!isDesktopApp() || !backupFolder) return null;
  const names = [...new Set([undefined, project.id.slice(0, 6), project.id].map((tag) => thesisFolderName(project.meta, tag)))];
  for (const name of names) {
    const folder = await claimable(joinPaths(backupFolder, name), project, crypto);
    if (folder) return folder;
  }
  // Only a thesis with the very same id can hold the last name: a copy of this one.
  return { path: joinPaths(backupFolder, names[names.length - 1]), marked: false };
}

/** The thesis folder, marked as this thesis's before anything is written into it. */
async function ownFolder(project: Project, crypto: CryptoState | null): Promise<string | null> {
  const folder = await thesisFolder(project, crypto);
  if (folder && !folder.marked) await writeFileInFolder(folder.path, OWNER_FILE, project.id);
  return folder?.path ?? null;
}

/** The protection of the open thesis, which tells its sealed backups from other ones. */
function cryptoOf(project: Project): CryptoState | null {
  const state = useAppStore.getState();
  return state.project?.id === project.id ? state.crypto : null;
}

export async function reviewFolderPath(project: Project): Promise<string | null> {
  const folder = await thesisFolder(project, cryptoOf(project));
  return folder && joinPaths(folder.path, 'Revisione');
}

export async function saveToReviewFolder(project: Project, name: string, data: FileData): Promise<string | null> {
  const folder = await ownFolder(project, cryptoOf(project));
  return folder ? writeFileInFolder(joinPaths(folder, 'Revisione'), name, data) : null;
}

/**
 * The backup copy of a thesis known by its id and meta alone (its own file may be unreadable),
 * when there is one that is surely its own; null otherwise.
 */
export async function findBackup(project: Project): Promise<string | null> {
  const folder = await thesisFolder(project, null);
  if (!folder) return null;
  const path = joinPaths(folder.path, 'Backup', backupFileName(project));
  const [exists] = await invoke<boolean[]>('paths_exist', { paths: [path] });
  if (!exists) return null;
  return folder.marked || isOwnBackup(await readTextFile(path), project, null) ? path : null;
}

/** Never fails: a failed backup warns and leaves the save that started it successful. */
export async function runAutoBackup(project: Project, crypto: CryptoState | null, now = Date.now()): Promise<void> {
  if (!backupWanted() || now - lastAttemptAt < BACKUP_PAUSE_MS) return;
  lastAttemptAt = now;
  await writeBackup(project, crypto);
}

/**
 * Writes the backup copy at once, whatever the pause: after the protection changed, the copy
 * must not keep the thesis in its old form (plain, or under the old password).
 */
export async function replaceBackup(project: Project, crypto: CryptoState | null): Promise<void> {
  if (backupWanted()) await writeBackup(project, crypto);
}

function backupWanted(): boolean {
  const { autoBackup, backupFolder } = getAppSettings();
  return isDesktopApp() && autoBackup && backupFolder !== '';
}

async function writeBackup(project: Project, crypto: CryptoState | null): Promise<void> {
  try {
    const folder = await ownFolder(project, crypto);
    if (!folder) return;
    // As text in pieces, like the thesis file: the images the shell keeps from the save do not cross again.
    const data = await thesisPieces(project, crypto);
    await writeFileInFolder(joinPaths(folder, 'Backup'), backupFileName(project), data);
    await invoke('make_dirs', { path: joinPaths(folder, 'Revisione') });
  } catch (error) {
    console.error('backup', error);
    useAppStore.getState().notify(translate('Backup automatico non riuscito: controlla la cartella nelle impostazioni.'), 'warn');
  }
}

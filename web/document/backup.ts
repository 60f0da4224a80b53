// The automatic backup after an explicit save, and the review folder beside it, both in a
// folder per thesis under the user's backup folder.
import { isDesktopApp } from '../shell/platform';
import { translate } from '../i18n';
import type { CryptoState } from './envelope';
import { type FileData, writeFileInFolder } from './fileAccess';
import { joinPaths, sanitizeFileName, thesisFolderName } from './fileNames';
import type { Project } from './project';
import { getAppSettings } from './settings';
import { useAppStore } from './store';
import { thesisText } from './thesisFormat';
import { invoke } from '../shell/bridge';

/** Backups closer together than this are skipped; the pause is shared by every thesis of a run. */
export const BACKUP_PAUSE_MS = 20_000;
let lastAttemptAt = Number.NEGATIVE_INFINITY;

function thesisFolderPath(project: Project): string | null {
  const { backupFolder } = getAppSettings();
  if (!isDesktopApp() || !backupFolder) return null;
  return joinPaths(backupFolder, thesisFolderName(project.meta));
}

export function reviewFolderPath(project: Project): string | null {
  const folder = thesisFolderPath(project);
  return folder && joinPaths(folder, 'Revisione');
}

export async function saveToReviewFolder(project: Project, name: string, data: FileData): Promise<string | null> {
  const folder = reviewFolderPath(project);
  return folder ? writeFileInFolder(folder, name, data) : null;
}

/** Never fails: a failed backup warns and leaves the save that started it successful. */
export async function runAutoBackup(project: Project, crypto: CryptoState | null, now = Date.now()): Promise<void> {
  const folder = backupTarget(project);
  if (!folder || now - lastAttemptAt < BACKUP_PAUSE_MS) return;
  lastAttemptAt = now;
  await writeBackup(folder, project, crypto);
}

/**
 * Writes the backup copy at once, whatever the pause: after the protection changed, the copy
 * must not keep the thesis in its old form (plain, or under the old password).
 */
export async function replaceBackup(project: Project, crypto: CryptoState | null): Promise<void> {
  const folder = backupTarget(project);
  if (folder) await writeBackup(folder, project, crypto);
}

function backupTarget(project: Project): string | null {
  return getAppSettings().autoBackup ? thesisFolderPath(project) : null;
}

async function writeBackup(folder: string, project: Project, crypto: CryptoState | null): Promise<void> {
  try {
    const data = await thesisText(project, crypto);
    await writeFileInFolder(joinPaths(folder, 'Backup'), `${sanitizeFileName(project.meta.title)}.scriptor`, data);
    await invoke('make_dirs', { path: joinPaths(folder, 'Revisione') });
  } catch (error) {
    console.error('backup', error);
    useAppStore.getState().notify(translate('Backup automatico non riuscito: controlla la cartella nelle impostazioni.'), 'warn');
  }
}

// Recordings put where the student's cloud client syncs them (the backup folder), and the
// original file found again before an upload or a copy.
import type { Transcript } from '../../../document/project';
import { thesisFolderName } from '../../../document/fileNames';
import { firstFreePath } from '../../../document/freePath';
import { getAppSettings } from '../../../document/settings';
import { useAppStore } from '../../../document/store';
import { i18nMark, translate } from '../../../i18n';
import { invoke, revealItemInDir } from '../../../shell/bridge';
import { isDesktopApp } from '../../../shell/platform';
import { pickAudioFiles } from '../audioFiles';

export const NO_CLOUD_FOLDER = i18nMark('Scegli prima la cartella del cloud in Impostazioni → App → Backup automatico.');
export const NO_ORIGINAL = i18nMark('Il file audio originale non è più disponibile su questo computer.');

/** "<backup folder>/<thesis folder>/Audio", on the desktop with both a backup folder and a thesis. */
export function cloudAudioFolder(): string | null {
  const backup = getAppSettings().backupFolder.trim();
  const project = useAppStore.getState().project;
  if (!isDesktopApp() || !backup || !project) return null;
  return `${backup.replace(/[/\\]+$/, '')}/${thesisFolderName(project.meta)}/Audio`;
}

/** Copies the transcript's recording into the cloud folder; answers the copy's path. */
export async function copyAudioToCloud(transcript: Transcript): Promise<string> {
  const folder = cloudAudioFolder();
  if (!folder) throw new Error(NO_CLOUD_FOLDER);
  if (!transcript.filePath) throw new Error(NO_ORIGINAL);
  // Another transcript's recording of the same name stays; our own earlier copy is replaced.
  const to = await firstFreePath(folder, transcript.fileName, transcript.cloudPath);
  await invoke('copy_file', { from: transcript.filePath, to });
  return to;
}

export function revealInFolder(path: string): Promise<void> {
  return revealItemInDir(path);
}

export function isHttpsUrl(text: string): boolean {
  try {
    const url = new URL(text.trim());
    return url.protocol === 'https:' && url.hostname !== '';
  } catch {
    return false;
  }
}

/**
 * The transcript's recording on this computer: its stored path when the file is still there,
 * else one the student picks again (stored in the transcript). Null when nothing was picked.
 */
export async function findOriginalAudio(transcript: Transcript): Promise<string | null> {
  if (transcript.filePath) {
    const [exists] = await invoke<boolean[]>('paths_exist', { paths: [transcript.filePath] });
    if (exists) return transcript.filePath;
  }
  const store = useAppStore.getState();
  store.notify(translate('Non trovo il file audio originale: sceglilo di nuovo.'), 'warn');
  const [picked] = await pickAudioFiles();
  if (!picked?.path) return null;
  store.updateTranscript(transcript.id, { filePath: picked.path, fileName: picked.name, sizeBytes: picked.size });
  return picked.path;
}

// The autosave copy of the open thesis: a file of the application data directory on the
// desktop, local storage in a plain browser; the thesis's own path is kept beside it.
import { invoke, sendAhead, withTextSentOnce } from '../shell/bridge';
import type { PiecedText } from '../shell/piecedText';
import { isDesktopApp } from '../shell/platform';
import { isEncrypted, type CryptoState } from './envelope';
import { saveFile } from './fileAccess';
import { exportFileName } from './fileNames';
import type { Project } from './project';
import { normalizeProject } from './normalizeProject';
import { useAppStore } from './store';
import { THESIS_FILE_FILTER, parseProject, thesisPieces, thesisText } from './thesisFormat';
import { claimWrite, takeWriteTicket, type WriteTicket } from './writeOrder';

const AUTOSAVE_KEY = 'scriptor.autosave';
const AUTOSAVE_PATH_KEY = 'scriptor.autosavePath';
const AUTOSAVE_TARGET = '\0autosave';

function rememberPath(path: string | null): void {
  try {
    if (path) localStorage.setItem(AUTOSAVE_PATH_KEY, path);
    else localStorage.removeItem(AUTOSAVE_PATH_KEY);
  } catch {
    // Only the start screen's hint of where the copy belongs is lost.
  }
}

async function storeAutosave(text: string | PiecedText, path: string | null, ticket: WriteTicket): Promise<void> {
  if (!claimWrite(AUTOSAVE_TARGET, ticket)) return;
  rememberPath(path);
  if (isDesktopApp()) await invoke('autosave_write', { contents: text });
  else localStorage.setItem(AUTOSAVE_KEY, String(text));
}

export async function writeAutosave(project: Project, path: string | null, crypto: CryptoState | null): Promise<void> {
  const ticket = takeWriteTicket();
  await storeAutosave(await thesisText(project, crypto), path, ticket);
}

export async function readAutosave(): Promise<string | null> {
  try {
    return isDesktopApp() ? await invoke<string | null>('autosave_read') : localStorage.getItem(AUTOSAVE_KEY);
  } catch {
    return null;
  }
}

export interface AutosaveCopy {
  /** The autosaved project, repaired, when the copy is plain and readable. */
  project: Project | null;
  /** The copy is sealed: opening it needs the password. */
  encrypted: boolean;
}

/** Reads the copy once and tells what it holds. */
export async function readAutosaveCopy(): Promise<AutosaveCopy> {
  const text = await readAutosave();
  if (!text) return { project: null, encrypted: false };
  if (isEncrypted(text)) return { project: null, encrypted: true };
  try {
    return { project: normalizeProject(parseProject(text)), encrypted: false };
  } catch {
    return { project: null, encrypted: false };
  }
}

export function getAutosavePath(): string | null {
  try {
    return localStorage.getItem(AUTOSAVE_PATH_KEY);
  } catch {
    return null;
  }
}

/**
 * One run of the autosave: the copy, then on the desktop the thesis's own file. The thesis
 * counts as saved only when the store still holds the very record that was written.
 */
export async function autosaveThesis(project: Project): Promise<void> {
  const { filePath, crypto } = useAppStore.getState();
  const ticket = takeWriteTicket();
  const text = await thesisPieces(project, crypto);
  const savesFile = isDesktopApp() && !!filePath;
  // The copy and the file get the same text: it crosses to the shell once.
  await withTextSentOnce(text, async () => {
    await storeAutosave(text, filePath, ticket);
    if (savesFile) {
      await saveFile({ path: filePath, defaultName: exportFileName(project, 'scriptor'), filters: [THESIS_FILE_FILTER], data: text, ticket });
    }
  });
  if (savesFile && useAppStore.getState().project === project) useAppStore.getState().markSaved();
}

/**
 * Sends the thesis's images and attached PDFs to the shell ahead of the next autosave, which
 * then carries little more than the text: the first one after opening need not wait for them.
 */
export async function prepareAutosave(project: Project): Promise<void> {
  if (!isDesktopApp()) return;
  const { crypto } = useAppStore.getState();
  // A sealed thesis is one new text every time: nothing to send ahead.
  if (!crypto) await sendAhead(await thesisPieces(project, null));
}

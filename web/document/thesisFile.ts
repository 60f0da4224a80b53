// Saving, opening and recovering the thesis.
import { commitPendingEdits } from './commitHook';
import { translate, uiLocale } from '../i18n';
import { IncompleteThesisFile } from './cutOffFile';
import { recoveryCopies } from './recoveryCopies';
import { getAutosavePath, readAutosave } from './autosave';
import { runAutoBackup } from './backup';
import { WrongSecret, isEncrypted, openEnvelope, type CryptoState } from './envelope';
import { DOWNLOADED, openTextFile, readTextFile, saveFile } from './fileAccess';
import { isNotText } from '../shell/notText';
import { exportFileName } from './fileNames';
import { askUnlock, finishUnlock } from './lock';
import type { Project } from './project';
import { addRecent, removeRecent } from './recent';
import { useAppStore } from './store';
import { THESIS_FILE_FILTER, notAThesis, parseProject, thesisPieces } from './thesisFormat';
import { takeWriteTicket } from './writeOrder';

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function saveThesis(saveAs = false): Promise<boolean> {
  commitPendingEdits();
  const { project, filePath, crypto } = useAppStore.getState();
  if (!project) return false;
  const { notify } = useAppStore.getState();
  try {
    const ticket = takeWriteTicket();
    const path = await saveFile({
      path: saveAs ? null : filePath,
      defaultName: exportFileName(project, 'scriptor'),
      filters: [THESIS_FILE_FILTER],
      data: await thesisPieces(project, crypto),
      mime: 'application/json',
      ticket,
    });
    if (path === null) return false;
    const store = useAppStore.getState();
    const sameThesis = store.project?.id === project.id;
    if (path !== DOWNLOADED && sameThesis) {
      store.setFilePath(path);
      addRecent(path, project.meta.title);
      void runAutoBackup(project, crypto);
    }
    // A change committed while the file was written keeps the thesis marked changed.
    if (store.project === project) store.markSaved();
    notify(path === DOWNLOADED ? translate('File della tesi scaricato') : translate('Tesi salvata'), 'ok');
    return true;
  } catch (error) {
    // The file may now hold neither this text nor the last one that counted as saved (an older
    // autosave may have stood back for this write): the thesis stays marked changed.
    if (useAppStore.getState().project === project) useAppStore.getState().markUnsaved();
    notify(translate('Salvataggio non riuscito: {msg}', { msg: errorText(error) }), 'error');
    return false;
  }
}

/**
 * The plain text of a thesis file, asking for the password or recovery code when it is
 * sealed; null when the user gave up. A wrong secret asks again with its message.
 */
async function unlockText(text: string): Promise<{ plaintext: string; state: CryptoState | null } | null> {
  if (!isEncrypted(text)) return { plaintext: text, state: null };
  let previousError: string | undefined;
  try {
    for (;;) {
      const answer = await askUnlock(text, previousError);
      if (!answer) return null;
      try {
        return await openEnvelope(text, answer.value, answer.mode);
      } catch (error) {
        if (!(error instanceof WrongSecret)) throw error;
        previousError = error.message;
      }
    }
  } finally {
    finishUnlock();
  }
}

/** Loads the thesis of a file text; false when the user cancelled the unlock prompt. */
async function loadThesisText(text: string, path: string | null): Promise<boolean> {
  const unlocked = await unlockText(text);
  if (!unlocked) return false;
  const project: Project = parseProject(unlocked.plaintext);
  openProject(project, path);
  if (unlocked.state) useAppStore.getState().setCrypto(unlocked.state);
  return true;
}

/** Puts a read thesis in the store, telling the student when its file was damaged. */
function openProject(project: Project, path: string | null): void {
  const store = useAppStore.getState();
  if (store.load(project, path)) {
    store.notify(translate('Il file era danneggiato: la tesi è stata aperta con tutto il testo leggibile. Il file resta com’è finché non modifichi qualcosa.'), 'warn');
  }
}

// A file that is not text, or not JSON, is no thesis either: the student gets the same message
// as for any other file that holds none, not the reader's own words.
function reportOpenFailure(failure: unknown): void {
  const error = isNotText(failure) || failure instanceof SyntaxError ? notAThesis() : failure;
  useAppStore.getState().notify(translate('Impossibile aprire il file: {msg}', { msg: translate(errorText(error)) }), 'error');
}

export async function openThesis(path?: string): Promise<void> {
  commitPendingEdits();
  const { project, dirty } = useAppStore.getState();
  if (project && dirty && !window.confirm(translate('Ci sono modifiche non salvate. Aprire comunque un’altra tesi?'))) return;
  let source: string | null = path ?? null;
  try {
    let text: string;
    if (path) {
      text = await readTextFile(path);
    } else {
      const opened = await openTextFile([THESIS_FILE_FILTER]);
      if (!opened) return;
      text = opened.text;
      source = opened.path;
    }
    if (!(await loadThesisText(text, source))) return;
    if (source) addRecent(source, useAppStore.getState().project?.meta.title ?? '');
  } catch (error) {
    if (path) removeRecent(path);
    reportOpenFailure(error);
    if (error instanceof IncompleteThesisFile) await offerRecoveryCopies(error, source);
  }
}

/**
 * A cut-off file cannot be opened, but its thesis may live on in its backup or autosave copy:
 * each is offered, newest first. The copy opens without a file, marked unsaved, so the cut-off
 * file is not replaced until the student saves it somewhere.
 */
async function offerRecoveryCopies(cutOff: IncompleteThesisFile, path: string | null): Promise<void> {
  for (const copy of await recoveryCopies(cutOff.head, path)) {
    const when = copy.savedAt === null ? translate('data sconosciuta') : new Date(copy.savedAt).toLocaleString(uiLocale());
    if (!window.confirm(`${translate(cutOff.message)}\n\n${translate(copy.offer, { when })}`)) continue;
    try {
      if (await loadThesisText(copy.text, null)) useAppStore.getState().markUnsaved();
    } catch (error) {
      reportOpenFailure(error);
    }
    return;
  }
}

/** Reopens the autosaved copy with the file path recorded for it. */
export async function recoverAutosave(): Promise<void> {
  const text = await readAutosave();
  if (!text) return;
  const path = getAutosavePath();
  try {
    if ((await loadThesisText(text, path)) && !path) useAppStore.getState().markUnsaved();
  } catch (error) {
    reportOpenFailure(error);
  }
}

/**
 * Opens a plain autosaved copy already read. Without a file it exists only in the autosave, which
 * the next thesis would write over: it counts as unsaved, so leaving it asks first.
 */
export function loadRecoveredCopy(project: Project, path: string | null): void {
  openProject(project, path);
  if (!path) useAppStore.getState().markUnsaved();
}

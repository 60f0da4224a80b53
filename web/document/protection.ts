// Switching password protection of the open thesis on, changing it and switching it off.
import { i18nMark } from '../i18n';
import { writeAutosave } from './autosave';
import { replaceBackup } from './backup';
import { changePassword, createEnvelope, generateRecoveryCode, resetRecovery, type CryptoState } from './envelope';
import { useAppStore } from './store';
import { saveThesis } from './thesisFile';
import { serializeProject } from './thesisFormat';

const NO_THESIS = i18nMark('Nessuna tesi aperta');
const NOT_PROTECTED = i18nMark('La tesi non è protetta');
const NOT_ENABLED = i18nMark('Salvataggio annullato: la protezione non è stata attivata.');
const NOT_CHANGED = i18nMark('Salvataggio annullato: la password non è stata cambiata.');
const NOT_RENEWED = i18nMark('Salvataggio annullato: il codice di recupero non è stato rinnovato.');
const NOT_REMOVED = i18nMark('Salvataggio annullato: la protezione non è stata tolta.');

function currentProtection(): CryptoState {
  const { crypto } = useAppStore.getState();
  if (!crypto) throw new Error(NOT_PROTECTED);
  return crypto;
}

/**
 * A new protection counts only once the file was written with it; otherwise the previous one
 * is put back, so the thesis in memory never differs in its secrets from the file on disk.
 */
async function saveWithProtection(next: CryptoState | null, notSaved: string): Promise<void> {
  const previous = useAppStore.getState().crypto;
  useAppStore.getState().setCrypto(next);
  if (await saveThesis()) return rewriteCopies();
  useAppStore.getState().setCrypto(previous);
  throw new Error(notSaved);
}

/** The autosave and the backup copy take the new protection at once rather than at the next change. */
async function rewriteCopies(): Promise<void> {
  const { project, filePath, crypto } = useAppStore.getState();
  if (!project) return;
  await Promise.all([
    writeAutosave(project, filePath, crypto).catch((error: unknown) => console.error('autosave', error)),
    replaceBackup(project, crypto),
  ]);
}

export async function protectThesis(password: string, hint: string): Promise<string> {
  const { project } = useAppStore.getState();
  if (!project) throw new Error(NO_THESIS);
  const code = generateRecoveryCode();
  const { state } = await createEnvelope(serializeProject(project), password, code, hint.trim() ? hint : undefined);
  await saveWithProtection(state, NOT_ENABLED);
  return code;
}

export async function changeThesisPassword(newPassword: string): Promise<void> {
  await saveWithProtection(await changePassword(currentProtection(), newPassword), NOT_CHANGED);
}

export async function renewRecoveryCode(): Promise<string> {
  const { state, code } = await resetRecovery(currentProtection());
  await saveWithProtection(state, NOT_RENEWED);
  return code;
}

export async function unprotectThesis(): Promise<void> {
  await saveWithProtection(null, NOT_REMOVED);
}

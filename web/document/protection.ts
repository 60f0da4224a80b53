// Switching password protection of the open thesis on, changing it and switching it off.
import { i18nMark } from '../i18n';
import { changePassword, createEnvelope, generateRecoveryCode, resetRecovery, type CryptoState } from './envelope';
import { useAppStore } from './store';
import { saveThesis } from './thesisFile';
import { serializeProject } from './thesisFormat';

const NO_THESIS = i18nMark('Nessuna tesi aperta');
const NOT_PROTECTED = i18nMark('La tesi non è protetta');
const NOT_ENABLED = i18nMark('Salvataggio annullato: la protezione non è stata attivata.');

function currentProtection(): CryptoState {
  const { crypto } = useAppStore.getState();
  if (!crypto) throw new Error(NOT_PROTECTED);
  return crypto;
}

/** Protection counts only once a sealed file was written; otherwise it is undone. */
export async function protectThesis(password: string, hint: string): Promise<string> {
  const { project, setCrypto } = useAppStore.getState();
  if (!project) throw new Error(NO_THESIS);
  const code = generateRecoveryCode();
  const { state } = await createEnvelope(serializeProject(project), password, code, hint.trim() ? hint : undefined);
  setCrypto(state);
  if (!(await saveThesis())) {
    useAppStore.getState().setCrypto(null);
    throw new Error(NOT_ENABLED);
  }
  return code;
}

export async function changeThesisPassword(newPassword: string): Promise<void> {
  const state = await changePassword(currentProtection(), newPassword);
  useAppStore.getState().setCrypto(state);
  await saveThesis();
}

export async function renewRecoveryCode(): Promise<string> {
  const { state, code } = await resetRecovery(currentProtection());
  useAppStore.getState().setCrypto(state);
  await saveThesis();
  return code;
}

export async function unprotectThesis(): Promise<void> {
  useAppStore.getState().setCrypto(null);
  await saveThesis();
}

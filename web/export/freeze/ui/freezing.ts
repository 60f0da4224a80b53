// Freezing the definitive version and writing its Word copy, against the open thesis.
import { useAppStore } from '../../../document/store';
import { saveThesis } from '../../../document/thesisFile';
import { commitEditor } from '../../../editor/activeEditor';
import { translate } from '../../../i18n';
import { exportWriter } from '../../formats';
import { typographyProblems } from '../../review/review';
import { writeExport } from '../../writeExport';
import { hashUnlockCode, newUnlockSalt } from '../unlockCode';

/** `error` is what the dialog shows; a cancelled save only warns. */
export type FreezeOutcome = { frozen: true } | { frozen: false; error?: string };

/** Freezes the thesis under the code and saves it; a save that fails puts the thesis back as it was. */
export async function freezeThesis(code: string): Promise<FreezeOutcome> {
  commitEditor();
  const before = useAppStore.getState().project;
  if (!before) return { frozen: false };
  const problems = await typographyProblems(before);
  if (problems.length > 0) {
    const error = translate('Revisione: {n} capitoli non sono approvati o sono stati modificati. Risolvi prima di congelare.', { n: problems.length });
    return { frozen: false, error };
  }
  const salt = newUnlockSalt();
  const pinHash = await hashUnlockCode(code, salt);
  // Remembered after the last wait, so that the rollback loses nothing written meanwhile.
  const store = useAppStore.getState();
  const remembered = store.project;
  if (!remembered) return { frozen: false };
  store.freeze({ at: Date.now(), salt, pinHash });
  if (await saveThesis()) return { frozen: true };
  useAppStore.getState().restoreProject(remembered);
  useAppStore.getState().notify(translate('Congelamento annullato: la tesi deve essere salvata su file.'), 'warn');
  return { frozen: false };
}

/** The Word copy of the definitive version in one language or in all of them; recorded once saved. */
export async function saveFinalWordCopy(lang: string): Promise<void> {
  commitEditor();
  const { project, recordExport, notify } = useAppStore.getState();
  const writer = exportWriter('docx');
  if (!project || writer?.kind !== 'file') return;
  try {
    if ((await writeExport(project, 'docx', writer, lang)) === null) return;
    recordExport('tipografia-docx', true);
    notify(translate('Copia Word della versione definitiva salvata'));
  } catch (error) {
    console.error('esportazione', error);
    notify(translate('Esportazione non riuscita: {msg}', { msg: error instanceof Error ? error.message : String(error) }), 'error');
  }
}

// The answer to the shell's close requests: exit at once, or ask about unsaved changes.
import { useEffect, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { writeAutosave } from '../document/autosave';
import { useAppStore } from '../document/store';
import { saveThesis } from '../document/thesisFile';
import { commitEditor } from '../editor/activeEditor';
import { useTranslate } from '../i18n';
import { invoke, listen } from '../shell/bridge';
import { Modal } from '../ui/Modal';
import { isDesktopApp } from '../shell/platform';

export const CLOSE_REQUESTED_EVENT = 'scriptor://close-requested';

function confirmExit(): void {
  invoke('confirm_exit').catch((error: unknown) => console.error('confirm_exit', error));
}

/** Leaving without saving: the last changes must at least reach the autosave copy. */
async function exitWithoutSaving(): Promise<void> {
  const { project, dirty, filePath, crypto } = useAppStore.getState();
  if (project && dirty) {
    try {
      await writeAutosave(project, filePath, crypto);
    } catch (error) {
      console.error('autosave', error);
    }
  }
  confirmExit();
}

export function CloseDialog() {
  const t = useTranslate();
  const [open, setOpen] = useState(false);
  const [saving, setSaving] = useState(false);
  const [leaving, setLeaving] = useState(false);
  const title = useAppStore((state) => state.project?.meta.title);

  useEffect(() => {
    if (!isDesktopApp()) return;
    let stop: (() => void) | null = null;
    let unmounted = false;
    void listen(CLOSE_REQUESTED_EVENT, () => {
      commitEditor();
      const { project, dirty } = useAppStore.getState();
      if (!project || !dirty) confirmExit();
      else setOpen(true);
    }).then((unlisten) => {
      if (unmounted) unlisten();
      else stop = unlisten;
    });
    return () => {
      unmounted = true;
      stop?.();
    };
  }, []);

  if (!open) return null;

  const cancel = () => {
    if (!saving && !leaving) setOpen(false);
  };
  const save = async () => {
    setSaving(true);
    const saved = await saveThesis();
    setSaving(false);
    if (saved) confirmExit();
  };
  const discard = () => {
    setLeaving(true);
    void exitWithoutSaving();
  };

  return (
    <Modal
      title={t('Salvare le modifiche?')}
      onClose={cancel}
      footer={
        <>
          <button type="button" className="button" onClick={discard} disabled={saving || leaving}>
            {t('Non salvare')}
          </button>
          <button type="button" className="button" onClick={cancel} disabled={saving || leaving}>
            {t('Annulla')}
          </button>
          <button type="button" className="button primary" data-autofocus onClick={() => void save()} disabled={saving || leaving}>
            {saving && <Loader2 size={16} className="spin" aria-hidden />}
            {t('Salva')}
          </button>
        </>
      }
    >
      <p>
        {t('La tesi «{title}» ha modifiche non salvate.', { title: title || t('Tesi senza titolo') })}{' '}
        {t('Se chiudi senza salvare, le ultime modifiche restano solo nella copia di sicurezza automatica.')}
      </p>
    </Modal>
  );
}

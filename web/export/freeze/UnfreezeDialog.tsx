// Unfreezing the definitive version with its unlock code; every attempt may be tried again.
import { useState, type FormEvent } from 'react';
import { useAppStore } from '../../document/store';
import { translate, useTranslate } from '../../i18n';
import { Field, Modal } from '../../ui/Modal';
import { formatDateTime } from '../../voice/stats/formats';
import { verifyUnlockCode } from './unlockCode';

export function UnfreezeDialog() {
  const t = useTranslate();
  const frozen = useAppStore((s) => s.project?.frozen ?? null);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const [code, setCode] = useState('');
  const [authorised, setAuthorised] = useState(false);
  const [wrong, setWrong] = useState(false);
  const [busy, setBusy] = useState(false);
  if (!frozen) return null;
  const ready = code !== '' && authorised && !busy;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    setBusy(true);
    try {
      const matches = await verifyUnlockCode(code, frozen.salt, frozen.pinHash);
      if (!matches) {
        setWrong(true);
        return;
      }
      const store = useAppStore.getState();
      store.unfreeze();
      store.notify(translate('Tesi scongelata: puoi di nuovo modificarla.'));
      store.closeDialog();
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal title={t('Scongela la tesi')} onClose={closeDialog}>
      <form onSubmit={(event) => void submit(event)}>
        <p className="field-hint">
          {t('La tesi è stata congelata per la tipografia il {date}. Per modificarla di nuovo inserisci il codice di sblocco. Lo scongelamento viene registrato nelle statistiche.', { date: formatDateTime(frozen.at) })}
        </p>
        <Field label={t('Codice di sblocco')}>
          <input
            type="password"
            autoComplete="current-password"
            value={code}
            data-autofocus
            onChange={(event) => {
              setCode(event.target.value);
              setWrong(false);
            }}
          />
        </Field>
        {wrong && <p className="form-error" role="alert">{t('Codice non corretto.')}</p>}
        <label className="checkbox">
          <input type="checkbox" checked={authorised} onChange={(event) => setAuthorised(event.target.checked)} />
          {t('Sono autorizzato a modificare la versione definitiva.')}
        </label>
        <div className="button-row freeze-actions">
          <button type="button" className="button" onClick={closeDialog}>{t('Annulla')}</button>
          <button type="submit" className="button primary" disabled={!ready}>{t('Scongela')}</button>
        </div>
      </form>
    </Modal>
  );
}

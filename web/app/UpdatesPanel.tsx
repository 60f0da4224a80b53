// The updates part of the application settings (desktop only).
import { useState } from 'react';
import { Loader2 } from 'lucide-react';
import { updateAppSettings, useAppSettings } from '../document/settings';
import { useTranslate } from '../i18n';
import { isDesktopApp } from '../shell/platform';
import { checkForUpdate } from './update';
import { APP_VERSION } from '../shell/version';

type CheckNote = { kind: 'current' | 'unreachable' } | null;

export function UpdatesPanel() {
  const t = useTranslate();
  const checkUpdates = useAppSettings((state) => state.settings.checkUpdates);
  const [checking, setChecking] = useState(false);
  const [note, setNote] = useState<CheckNote>(null);
  if (!isDesktopApp()) return null;

  const checkNow = async () => {
    setChecking(true);
    setNote(null);
    try {
      const result = await checkForUpdate(true);
      if (result === 'none') setNote({ kind: 'current' });
      else if (result === null) setNote({ kind: 'unreachable' });
    } finally {
      setChecking(false);
    }
  };

  return (
    <section className="settings-section">
      <h3>{t('Aggiornamenti')}</h3>
      <label className="checkbox">
        <input type="checkbox" checked={checkUpdates} onChange={(event) => void updateAppSettings({ checkUpdates: event.target.checked })} />
        {t('Avvisami quando esce una nuova versione')}
      </label>
      <p className="muted small">
        {t('All’avvio e una volta al giorno Scriptor legge dal sito il numero dell’ultima versione. Non invia nessun dato.')}
      </p>
      <div className="button-row">
        <button type="button" className="button" disabled={checking} onClick={() => void checkNow()}>
          {checking && <Loader2 size={14} className="spin" aria-hidden />}
          {t('Controlla ora')}
        </button>
        {note?.kind === 'current' && <span className="muted">{t('Hai già l’ultima versione ({v}).', { v: APP_VERSION })}</span>}
        {note?.kind === 'unreachable' && (
          <span className="form-error">{t('Non riesco a raggiungere il sito di Scriptor: controlla la connessione.')}</span>
        )}
      </div>
    </section>
  );
}

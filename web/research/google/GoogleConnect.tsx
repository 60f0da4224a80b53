// The box that links a Google account: in the application settings and, compact, in the surveys dialog.
import { useState } from 'react';
import { Loader2 } from 'lucide-react';
import { useAppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { translate, useTranslate } from '../../i18n';
import { googleClient, googleSignIn } from './account';

export function GoogleConnect({ compact = false }: { compact?: boolean }) {
  const t = useTranslate();
  const connected = useAppSettings((state) => state.settings.googleRefreshToken !== '');
  const account = useAppSettings((state) => state.settings.googleAccount);
  // The client may come from the settings: read them so that a typed id shows at once.
  useAppSettings((state) => state.settings.googleClientId);
  const [busy, setBusy] = useState(false);
  const client = googleClient();
  if (connected) return compact ? <p className="google-connect hint">{t('Account Google: {email}', { email: account || '✓' })}</p> : null;

  const connect = async () => {
    setBusy(true);
    try {
      const email = await googleSignIn();
      useAppStore.getState().notify(translate('Account Google collegato: {email}', { email: email || '✓' }));
    } catch (error) {
      useAppStore.getState().notify(translate(error instanceof Error ? error.message : String(error)), 'error');
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="google-connect">
      <p className="hint">
        {client
          ? t('Per pubblicare il modulo collega il tuo account Google: il modulo e le risposte restano nel tuo Google Drive, Scriptor non usa server propri.')
          : t('Per usare Google Moduli serve un ID client OAuth: inseriscilo in Impostazioni → App → Account Google.')}
      </p>
      <button type="button" className="button" disabled={busy || !client} onClick={() => void connect()}>
        {busy && <Loader2 size={12} className="spin" aria-hidden />}
        {t('Collega l’account Google')}
      </button>
      {busy && <p className="hint">{t('Completa l’accesso nel browser, poi torna qui.')}</p>}
    </div>
  );
}

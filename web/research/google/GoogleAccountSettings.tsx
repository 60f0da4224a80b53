// The Google account panel of the application settings: the linked account, or the box that
// links one, and the user's own OAuth client.
import { useState } from 'react';
import { openExternal } from '../../document/fileAccess';
import { updateAppSettings, useAppSettings } from '../../document/settings';
import { useTranslate } from '../../i18n';
import { Field } from '../../ui/Modal';
import { GOOGLE_ENDPOINTS, googleSignOut } from './account';
import { GoogleConnect } from './GoogleConnect';

function OwnClient() {
  const t = useTranslate();
  const id = useAppSettings((state) => state.settings.googleClientId);
  const secret = useAppSettings((state) => state.settings.googleClientSecret);
  const [own, setOwn] = useState(id !== '');
  const choose = (checked: boolean) => {
    setOwn(checked);
    if (!checked) void updateAppSettings({ googleClientId: '', googleClientSecret: '' });
  };
  return (
    <>
      <label className="checkbox">
        <input type="checkbox" checked={own} onChange={(event) => choose(event.target.checked)} />
        {t('Usa un mio ID client OAuth')}
      </label>
      {own && (
        <>
          <Field label={t('ID client OAuth (tipo «App desktop»)')}>
            <input
              type="text"
              autoComplete="off"
              spellCheck={false}
              value={id}
              placeholder="…-abc123.apps.googleusercontent.com"
              onChange={(event) => void updateAppSettings({ googleClientId: event.target.value.trim() })}
            />
          </Field>
          <Field label={t('Client secret')}>
            <input type="password" autoComplete="off" value={secret} onChange={(event) => void updateAppSettings({ googleClientSecret: event.target.value.trim() })} />
          </Field>
          <p className="muted small">
            {t(
              'Google Cloud Console → nuovo progetto → abilita «Google Forms API» e «Google Drive API» → Schermata consenso OAuth (esterna, aggiungi il tuo indirizzo tra gli utenti di test) → Credenziali → Crea ID client OAuth → App desktop.',
            )}
          </p>
          <button type="button" className="link-button" onClick={() => void openExternal(GOOGLE_ENDPOINTS.console)}>
            {t('Apri la console')}
          </button>
        </>
      )}
    </>
  );
}

export function GoogleAccountSettings() {
  const t = useTranslate();
  const connected = useAppSettings((state) => state.settings.googleRefreshToken !== '');
  const account = useAppSettings((state) => state.settings.googleAccount);
  return (
    <section className="settings-section">
      <h3>{t('Account Google (indagini)')}</h3>
      <p className="muted">
        {t('Serve per creare i questionari con Google Moduli e scaricarne le risposte. Moduli e risposte restano nel tuo account Google; il collegamento resta su questo computer, mai nel file della tesi.')}
      </p>
      {connected ? (
        <div className="button-row">
          <span dir="auto">{account || t('Collegato')}</span>
          <button type="button" className="button" onClick={() => void googleSignOut()}>
            {t('Scollega')}
          </button>
        </div>
      ) : (
        <GoogleConnect />
      )}
      <OwnClient />
    </section>
  );
}

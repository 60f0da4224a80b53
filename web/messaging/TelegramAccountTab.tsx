// The "Account Telegram" tab: sign in with phone, code and two-step password, sign out, and
// optionally the user's own application pair.
import { useState, type KeyboardEvent } from 'react';
import { ExternalLink, Loader2 } from 'lucide-react';
import { openExternal } from '../document/fileAccess';
import { updateAppSettings, useAppSettings } from '../document/settings';
import { useTranslate } from '../i18n';
import { Field } from '../ui/Modal';
import {
  checkTelegramPassword, logoutTelegram, refreshTelegramStatus, requestTelegramCode, signInTelegram, TELEGRAM_APPS_PAGE,
  TELEGRAM_DEV_SITE, telegramCredentials, telegramErrorMessage, useTelegram,
} from './ui/telegram';

type Step = 'phone' | 'code' | 'password';

const onEnter = (when: boolean, action: () => void) => (event: KeyboardEvent) => {
  if (event.key === 'Enter' && when) {
    event.preventDefault();
    action();
  }
};

function OwnCredentials() {
  const t = useTranslate();
  const conn = useTelegram((state) => state.conn);
  const apiId = useAppSettings((state) => state.settings.telegramApiId);
  const apiHash = useAppSettings((state) => state.settings.telegramApiHash);
  const [own, setOwn] = useState(() => telegramCredentials().id > 0);
  const choose = async (checked: boolean) => {
    setOwn(checked);
    if (checked) return;
    await updateAppSettings({ telegramApiId: '', telegramApiHash: '' });
    await refreshTelegramStatus();
  };
  return (
    <details className="telegram-credentials">
      <summary>{t('Credenziali dell’applicazione (api_id e api_hash)')}</summary>
      <p className="hint">{t('Scriptor usa le proprie credenziali, che restano nascoste. Puoi sostituirle con le tue: il collegamento si rifà con l’accesso.')}</p>
      <label className="checkbox">
        <input type="checkbox" checked={own} onChange={(event) => void choose(event.target.checked)} />
        {t('Usa credenziali mie')}
      </label>
      {own && (
        <>
          <p className="hint">
            {t('Telegram chiede a ogni applicazione un codice che la identifica. Si ottiene gratis: accedi a {site} con il tuo numero, apri «API development tools», crea un’applicazione (nome a piacere) e copia qui api_id e api_hash.', { site: TELEGRAM_DEV_SITE })}{' '}
            <button type="button" className="link-button" onClick={() => void openExternal(TELEGRAM_APPS_PAGE)}>
              {TELEGRAM_DEV_SITE} <ExternalLink size={12} aria-hidden />
            </button>
          </p>
          <Field label="api_id">
            <input type="text" inputMode="numeric" value={apiId} onChange={(event) => void updateAppSettings({ telegramApiId: event.target.value.replace(/\D/g, '') })} />
          </Field>
          <Field label="api_hash">
            <input type="password" spellCheck={false} autoComplete="off" value={apiHash} onChange={(event) => void updateAppSettings({ telegramApiHash: event.target.value.trim() })} />
          </Field>
          {apiId && apiHash && conn !== 'ready' && (
            <button type="button" className="button" onClick={() => void refreshTelegramStatus()}>{t('Usa queste credenziali')}</button>
          )}
        </>
      )}
    </details>
  );
}

export function TelegramAccountTab() {
  const t = useTranslate();
  const conn = useTelegram((state) => state.conn);
  const account = useTelegram((state) => state.account);
  const storeError = useTelegram((state) => state.error);
  const [step, setStep] = useState<Step>('phone');
  const [phone, setPhone] = useState('');
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [hint, setHint] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const attempt = async (action: () => Promise<void>) => {
    setBusy(true);
    setError('');
    try {
      await action();
    } catch (failure) {
      setError(telegramErrorMessage(failure));
    } finally {
      setBusy(false);
    }
  };
  const askCode = () => attempt(async () => {
    await requestTelegramCode(phone);
    setStep('code');
  });
  const signIn = () => attempt(async () => {
    const answer = await signInTelegram(code);
    if (answer === 'ready') setStep('phone');
    else {
      setHint(answer.hint);
      setStep('password');
    }
  });
  const checkPassword = () => attempt(async () => {
    await checkTelegramPassword(password);
    setPassword('');
    setStep('phone');
  });

  const shownError = error || (conn !== 'ready' ? storeError : '');
  const spinner = busy && <Loader2 size={14} className="spin" aria-hidden />;
  return (
    <div className="telegram-account">
      {conn === 'ready' ? (
        <>
          <p>{t('Collegato come {name}.', { name: account })}</p>
          <button type="button" className="button" onClick={() => void logoutTelegram()}>{t('Scollega Telegram')}</button>
          <p className="hint">{t('Scollegando, Scriptor esce dall’account e cancella la sessione da questo computer. Puoi chiudere la sessione anche dal telefono: Impostazioni → Dispositivi.')}</p>
        </>
      ) : step === 'phone' ? (
        <>
          <Field label={t('Numero di telefono dell’account Telegram')} hint={t('Con il prefisso internazionale, ad esempio +39 333 1234567.')}>
            <input type="tel" inputMode="tel" autoComplete="tel" placeholder="+39…" value={phone} onChange={(event) => setPhone(event.target.value)} onKeyDown={onEnter(phone.trim() !== '' && !busy, () => void askCode())} />
          </Field>
          <button type="button" className="button primary" disabled={phone.trim() === '' || busy} onClick={() => void askCode()}>
            {spinner} {t('Ricevi il codice')}
          </button>
          <p className="hint">{t('Telegram ti manda un codice nell’app (sul telefono o sul computer), come quando accedi da un nuovo dispositivo.')}</p>
        </>
      ) : step === 'code' ? (
        <>
          <Field label={t('Codice ricevuto su Telegram')}>
            <input type="text" inputMode="numeric" autoComplete="one-time-code" value={code} onChange={(event) => setCode(event.target.value)} onKeyDown={onEnter(code.trim() !== '' && !busy, () => void signIn())} />
          </Field>
          <div className="button-row">
            <button type="button" className="button primary" disabled={code.trim() === '' || busy} onClick={() => void signIn()}>
              {spinner} {t('Accedi')}
            </button>
            <button type="button" className="link-button" onClick={() => { setStep('phone'); setCode(''); }}>{t('Cambia numero')}</button>
          </div>
        </>
      ) : (
        <>
          <Field label={t('Password della verifica in due passaggi')} hint={hint ? t('Suggerimento: {hint}', { hint }) : undefined}>
            <input type="password" autoComplete="current-password" value={password} onChange={(event) => setPassword(event.target.value)} onKeyDown={onEnter(password !== '' && !busy, () => void checkPassword())} />
          </Field>
          <button type="button" className="button primary" disabled={password === '' || busy} onClick={() => void checkPassword()}>
            {spinner} {t('Accedi')}
          </button>
        </>
      )}
      {shownError && <p className="error" role="alert">{shownError}</p>}
      <OwnCredentials />
    </div>
  );
}

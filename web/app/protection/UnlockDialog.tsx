// Asks for the password of a protected thesis, or for its recovery code.
import { useState } from 'react';
import type { UnlockMode } from '../../document/envelope';
import { answerUnlock, type LockRequest } from '../../document/lock';
import { useTranslate } from '../../i18n';
import { Field, Modal } from '../../ui/Modal';
import { PasswordInput } from './PasswordInput';

type UnlockRequest = Extract<LockRequest, { kind: 'unlock' }>;

export function UnlockDialog({ request }: { request: UnlockRequest }) {
  const t = useTranslate();
  const [mode, setMode] = useState<UnlockMode>('password');
  const [value, setValue] = useState('');

  const switchMode = () => {
    setMode(mode === 'password' ? 'recovery' : 'password');
    setValue('');
  };
  // A password counts as typed, spaces included (any one of 8 characters may be set); only
  // the recovery code ignores them.
  const blank = mode === 'password' ? value === '' : value.trim() === '';
  const submit = () => {
    if (!blank && !request.busy) answerUnlock({ value, mode });
  };

  return (
    <Modal
      title={t('Tesi protetta')}
      onClose={() => answerUnlock(null)}
      footer={
        <>
          <button type="button" className="button" onClick={() => answerUnlock(null)}>
            {t('Annulla')}
          </button>
          <button type="button" className="button primary" disabled={blank || request.busy} onClick={submit}>
            {t('Apri')}
          </button>
        </>
      }
    >
      <form
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <p className="lead">{t('Questa tesi è cifrata. Inserisci la password per aprirla.')}</p>
        {mode === 'password' && request.hint && <p className="muted">{t('Promemoria: {hint}', { hint: request.hint })}</p>}
        {mode === 'password' ? (
          <Field label={t('Password della tesi')}>
            <PasswordInput value={value} onChange={setValue} autoFocus />
          </Field>
        ) : (
          <Field label={t('Codice di recupero')}>
            <input
              type="text"
              value={value}
              placeholder="XXXXX-XXXXX-…"
              spellCheck={false}
              autoComplete="off"
              autoCapitalize="characters"
              autoFocus
              data-autofocus
              onChange={(event) => setValue(event.target.value)}
            />
          </Field>
        )}
        {request.error && (
          <p className="form-error" role="alert">
            {t(request.error)}
          </p>
        )}
        <button type="button" className="link-button" onClick={switchMode}>
          {mode === 'password' ? t('Ho dimenticato la password → usa il codice di recupero') : t('← Usa la password')}
        </button>
      </form>
    </Modal>
  );
}

// Confirms a consequential step; a protected thesis asks for its password as well.
import { useState } from 'react';
import { verifyPassword } from '../../document/envelope';
import { answerConfirm, type LockRequest } from '../../document/lock';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { Field, Modal } from '../../ui/Modal';
import { PasswordInput } from './PasswordInput';

type ConfirmRequest = Extract<LockRequest, { kind: 'confirm' }>;

export function ConfirmPasswordDialog({ request }: { request: ConfirmRequest }) {
  const t = useTranslate();
  const crypto = useAppStore((state) => state.crypto);
  const [password, setPassword] = useState('');
  const [wrong, setWrong] = useState(false);
  const [busy, setBusy] = useState(false);

  const confirm = async () => {
    if (!crypto) {
      answerConfirm(true);
      return;
    }
    setBusy(true);
    const right = await verifyPassword(crypto, password);
    setBusy(false);
    if (right) answerConfirm(true);
    else setWrong(true);
  };

  return (
    <Modal
      title={t('Conferma')}
      onClose={() => answerConfirm(false)}
      footer={
        <>
          <button type="button" className="button" onClick={() => answerConfirm(false)}>
            {t('Annulla')}
          </button>
          <button type="button" className="button primary" disabled={busy || (crypto !== null && password === '')} onClick={() => void confirm()}>
            {t('Conferma')}
          </button>
        </>
      }
    >
      <form
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy && (crypto === null || password !== '')) void confirm();
        }}
      >
        <p className="lead">{request.reason}</p>
        {crypto && (
          <Field label={t('Password della tesi')}>
            <PasswordInput
              value={password}
              autoFocus
              onChange={(value) => {
                setPassword(value);
                setWrong(false);
              }}
            />
          </Field>
        )}
        {wrong && (
          <p className="form-error" role="alert">
            {t('Password non corretta.')}
          </p>
        )}
      </form>
    </Modal>
  );
}

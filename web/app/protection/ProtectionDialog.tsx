// Switches password protection on, changes the password, renews the recovery code or
// switches protection off; shows the new recovery code where there is one.
import { useState, type ReactNode } from 'react';
import { Loader2 } from 'lucide-react';
import { download } from '../../document/fileAccess';
import { closeLock, type ProtectionKind } from '../../document/lock';
import { changeThesisPassword, protectThesis, renewRecoveryCode, unprotectThesis } from '../../document/protection';
import { useAppStore } from '../../document/store';
import { translate, useTranslate } from '../../i18n';
import { Field, Modal } from '../../ui/Modal';
import { PasswordInput } from './PasswordInput';

const MIN_PASSWORD = 8;
const MAX_HINT = 80;

function errorText(error: unknown): string {
  return translate(error instanceof Error ? error.message : String(error));
}

type Outcome = (code: string | null) => void;

interface StepProps {
  title: string;
  actionLabel: string;
  danger?: boolean;
  ready?: boolean;
  /** Runs the step; resolves to a new recovery code to show, or null when there is none. */
  action: () => Promise<string | null>;
  onDone: Outcome;
  children: ReactNode;
}

/** One protection step: its form, "Annulla", and the action button with progress and error. */
function ProtectionStep({ title, actionLabel, danger, ready = true, action, onDone, children }: StepProps) {
  const t = useTranslate();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const run = async () => {
    setBusy(true);
    setError('');
    try {
      onDone(await action());
    } catch (failure) {
      setError(errorText(failure));
      setBusy(false);
    }
  };

  // Closing while the step runs would hide its outcome, such as the only sight of a new recovery code.
  const close = () => {
    if (!busy) closeLock();
  };

  return (
    <Modal
      title={title}
      onClose={close}
      footer={
        <>
          <button type="button" className="button" onClick={close} disabled={busy}>
            {t('Annulla')}
          </button>
          <button type="button" className={danger ? 'button danger' : 'button primary'} disabled={!ready || busy} onClick={() => void run()}>
            {busy && <Loader2 size={16} className="spin" aria-hidden />}
            {actionLabel}
          </button>
        </>
      }
    >
      {children}
      {error && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
    </Modal>
  );
}

function RecoveryCodeScreen({ code, enabled }: { code: string; enabled: boolean }) {
  const t = useTranslate();
  const title = useAppStore((state) => state.project?.meta.title);

  const saveToFile = () => {
    const lines = [
      t('Scriptor — codice di recupero della tesi'),
      title ?? '',
      '',
      code,
      '',
      t('Conservalo: apre la tesi se dimentichi la password. Senza password né codice, la tesi non è recuperabile da nessuno.'),
    ];
    download(`Scriptor - ${title || 'tesi'} - codice di recupero.txt`, `${lines.join('\n')}\n`, 'text/plain;charset=utf-8');
  };

  return (
    <Modal
      title={t('Codice di recupero')}
      onClose={closeLock}
      footer={
        <button type="button" className="button primary" onClick={closeLock}>
          {t('Fatto, l’ho salvato')}
        </button>
      }
    >
      <p className="lead">{enabled ? t('La tesi è ora protetta con la password.') : t('Nuovo codice di recupero generato.')}</p>
      <p className="recovery-code" data-testid="recovery-code">
        {code}
      </p>
      <div className="button-row">
        <button type="button" className="button" onClick={() => void navigator.clipboard?.writeText(code)}>
          {t('Copia')}
        </button>
        <button type="button" className="button" onClick={saveToFile}>
          {t('Salva in un file')}
        </button>
      </div>
      <p className="notice warn">
        {t(
          'Conserva questo codice in un posto sicuro (non nella stessa cartella della tesi). Apre la tesi se dimentichi la password. Senza la password e senza questo codice, la tesi non è recuperabile da nessuno, nemmeno dall’autore di Scriptor.',
        )}
      </p>
    </Modal>
  );
}

function NewPasswordForm({ kind, onDone }: { kind: 'enable' | 'change'; onDone: Outcome }) {
  const t = useTranslate();
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const [hint, setHint] = useState('');
  const [accepted, setAccepted] = useState(false);
  const enable = kind === 'enable';

  const action = async () => {
    if (enable) return protectThesis(password, hint);
    await changeThesisPassword(password);
    return null;
  };

  return (
    <ProtectionStep
      title={enable ? t('Proteggi la tesi con una password') : t('Cambia la password')}
      actionLabel={enable ? t('Proteggi la tesi') : t('Cambia password')}
      ready={password.length >= MIN_PASSWORD && repeat === password && (!enable || accepted)}
      action={action}
      onDone={onDone}
    >
      <p className="lead">
        {enable
          ? t('La tesi e tutto il suo contenuto (testo, immagini, allegati) vengono cifrati. Servirà la password per aprirla.')
          : t('Scegli una nuova password per la tesi.')}
      </p>
      <Field
        label={enable ? t('Password') : t('Nuova password')}
        hint={password.length > 0 && password.length < MIN_PASSWORD ? t('Almeno 8 caratteri.') : undefined}
      >
        <PasswordInput value={password} onChange={setPassword} autoFocus />
      </Field>
      <Field label={t('Ripeti la password')} hint={repeat !== '' && repeat !== password ? t('Le password non coincidono.') : undefined}>
        <PasswordInput value={repeat} onChange={setRepeat} />
      </Field>
      {enable && (
        <>
          <Field label={t('Promemoria (facoltativo, non è la password)')}>
            <input
              type="text"
              value={hint}
              maxLength={MAX_HINT}
              placeholder={t('Es. «la solita + l’anno»')}
              onChange={(event) => setHint(event.target.value)}
            />
          </Field>
          <div className="notice warn">
            <strong>{t('Importante: la responsabilità della password è tua.')}</strong>
            <p>
              {t(
                'Scriptor cifra la tesi sul tuo computer. Nessuno, nemmeno l’autore di Scriptor, può aprirla o recuperarla senza la password o il codice di recupero: non esiste una via di servizio. Se perdi entrambi, la tesi è irrecuperabile. Riceverai un codice di recupero da conservare in un posto diverso dalla tesi, e ti consigliamo di tenere comunque una copia non protetta durante la scrittura.',
              )}
            </p>
            <label className="checkbox">
              <input type="checkbox" checked={accepted} onChange={(event) => setAccepted(event.target.checked)} />
              {t('Ho capito e accetto: se perdo la password e il codice di recupero, la tesi non potrà essere recuperata.')}
            </label>
          </div>
        </>
      )}
    </ProtectionStep>
  );
}

function ConfirmStep({ kind, onDone }: { kind: 'recovery' | 'remove'; onDone: Outcome }) {
  const t = useTranslate();
  const recovery = kind === 'recovery';

  const action = async () => {
    if (recovery) return renewRecoveryCode();
    await unprotectThesis();
    return null;
  };

  return (
    <ProtectionStep
      title={recovery ? t('Nuovo codice di recupero') : t('Togliere la protezione?')}
      actionLabel={recovery ? t('Genera nuovo codice') : t('Togli la password')}
      danger={!recovery}
      action={action}
      onDone={onDone}
    >
      <p className="lead">
        {recovery
          ? t('Genera un nuovo codice di recupero. Il vecchio codice non funzionerà più. La password non cambia.')
          : t('Il file della tesi tornerà in chiaro, apribile da chiunque senza password. Vuoi procedere?')}
      </p>
    </ProtectionStep>
  );
}

export function ProtectionDialog({ kind }: { kind: ProtectionKind }) {
  const [code, setCode] = useState<string | null>(null);
  // Change and remove close when done; enable and recovery go on to the code screen.
  const onDone = (newCode: string | null) => (newCode ? setCode(newCode) : closeLock());
  if (code) return <RecoveryCodeScreen code={code} enabled={kind === 'enable'} />;
  if (kind === 'enable' || kind === 'change') return <NewPasswordForm kind={kind} onDone={onDone} />;
  return <ConfirmStep kind={kind} onDone={onDone} />;
}

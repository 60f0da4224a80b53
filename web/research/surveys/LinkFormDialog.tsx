// Linking a form the account already has: its edit link, then its questions and responses.
import { useState } from 'react';
import { useAppSettings } from '../../document/settings';
import { useTranslate } from '../../i18n';
import { Field, Modal } from '../../ui/Modal';
import { GoogleConnect } from '../google/GoogleConnect';
import { parseFormLink } from './forms';
import { errorText } from './surveyTexts';
import { linkExistingForm } from './ui/surveyActions';

const EXAMPLE_LINK = 'https://docs.google.com/forms/d/1AbCdEfGhIjKlMnOpQrStUvWxYz0123456789/edit';

export function LinkFormDialog({ onClose, onLinked }: { onClose: () => void; onLinked: (surveyId: string) => void }) {
  const t = useTranslate();
  const connected = useAppSettings((s) => s.settings.googleRefreshToken !== '');
  const [link, setLink] = useState('');
  const [problem, setProblem] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    const formId = parseFormLink(link);
    if (!formId) {
      setProblem(t('Incolla il link di modifica del modulo (…/forms/d/…/edit).'));
      return;
    }
    setBusy(true);
    setProblem('');
    try {
      onLinked(await linkExistingForm(formId));
    } catch (error) {
      setProblem(errorText(error));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal
      title={t('Collega un modulo Google esistente')}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="button" onClick={onClose}>
            {t('Annulla')}
          </button>
          <button type="button" className="button primary" disabled={busy || !connected} onClick={() => void submit()}>
            {t('Collega')}
          </button>
        </>
      }
    >
      <GoogleConnect compact />
      <Field label={t('Link di modifica del modulo')} hint={t('Il modulo deve appartenere all’account Google collegato. Scriptor ne legge domande e risposte.')}>
        <input value={link} placeholder={EXAMPLE_LINK} onChange={(event) => setLink(event.target.value)} />
      </Field>
      {problem && <p className="warning">{problem}</p>}
    </Modal>
  );
}

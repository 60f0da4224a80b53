// Publishing the form, its deadline, the link and QR code to share, and the downloads.
import { useState } from 'react';
import { Loader2 } from 'lucide-react';
import type { Survey } from '../../document/project';
import { openExternal, saveFile } from '../../document/fileAccess';
import { useAppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { translate, useTranslate } from '../../i18n';
import { Field } from '../../ui/Modal';
import { qrSvg } from '../../export/html/qrCode';
import { GoogleConnect } from '../google/GoogleConnect';
import { formEditUrl } from './forms';
import { deadlineTime, validateSurvey } from './model';
import { StatusBadge, validRows } from './SurveyStatus';
import { errorText, shortDateTime } from './surveyTexts';
import { closeSurvey, publishSurvey, reopenSurvey, setSurveyDeadline, syncResponses } from './ui/surveyActions';

type Action = 'publish' | 'sync' | 'close' | 'reopen';

/** The local date-time text of an input, to the minute. */
function localInputText(time: number): string {
  const date = new Date(time);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

function DeadlineControl({ survey }: { survey: Survey }) {
  const t = useTranslate();
  const [mode, setMode] = useState<'deadline' | 'manual'>(survey.deadline ? 'deadline' : 'manual');
  const store = (deadline: string | null) => {
    try {
      setSurveyDeadline(survey.id, deadline);
    } catch (error) {
      useAppStore.getState().notify(errorText(error), 'warn');
    }
  };
  return (
    <div className="survey-deadline">
      <div className="segmented">
        <button type="button" aria-pressed={mode === 'deadline'} onClick={() => setMode('deadline')}>{t('Con scadenza')}</button>
        <button
          type="button"
          aria-pressed={mode === 'manual'}
          onClick={() => {
            setMode('manual');
            store(null);
          }}
        >
          {t('Chiusura manuale')}
        </button>
      </div>
      {mode === 'deadline' && (
        <input type="datetime-local" step={60} min={localInputText(Date.now())} value={survey.deadline ?? ''} onChange={(event) => store(event.target.value || null)} />
      )}
    </div>
  );
}

export function ShareTab({ survey }: { survey: Survey }) {
  const t = useTranslate();
  const connected = useAppSettings((s) => s.settings.googleRefreshToken !== '');
  const [running, setRunning] = useState<Action | null>(null);
  const notify = useAppStore((s) => s.notify);
  const run = async (action: Action, work: () => Promise<string>) => {
    setRunning(action);
    try {
      notify(await work());
    } catch (error) {
      console.error(error);
      notify(errorText(error), 'error');
    } finally {
      setRunning(null);
    }
  };
  const spinner = (action: Action) => running === action && <Loader2 size={12} className="spin" aria-hidden />;

  if (survey.status === 'draft' || !survey.google) {
    const problems = validateSurvey(survey);
    return (
      <div className="survey-share">
        <GoogleConnect compact />
        <Field
          label={t('Quando si chiude il modulo?')}
          hint={t('Alla scadenza Scriptor chiude il modulo su Google e scarica i risultati. Google non lo fa da solo: avviene appena apri Scriptor dopo la scadenza, e le risposte arrivate più tardi vengono escluse.')}
        >
          <DeadlineControl survey={survey} />
        </Field>
        {problems.length > 0 && (
          <ul className="warning">
            {problems.map((problem) => <li key={problem}>{problem}</li>)}
          </ul>
        )}
        <button
          type="button"
          className="button primary"
          disabled={!connected || problems.length > 0 || running !== null}
          onClick={() => void run('publish', async () => (await publishSurvey(survey.id), translate('Modulo pubblicato su Google Moduli.')))}
        >
          {spinner('publish')}
          {t('Pubblica su Google Moduli')}
        </button>
        <p className="hint">{t('Il modulo viene creato nel tuo Google Drive con le domande disegnate qui. Dopo la pubblicazione le domande si modificano su Google.')}</p>
      </div>
    );
  }

  const { google } = survey;
  const deadline = deadlineTime(survey.deadline);
  const status = [
    survey.status === 'open'
      ? deadline !== null ? t('Si chiude il {d}', { d: shortDateTime(deadline) }) : t('Resta aperto finché non lo chiudi')
      : google.closedAt ? t('Chiuso il {d}', { d: shortDateTime(google.closedAt) }) : '',
    t('{n} risposte valide', { n: validRows(survey) }),
    survey.data?.fetchedAt ? t('aggiornate il {d}', { d: shortDateTime(survey.data.fetchedAt) }) : '',
  ].filter(Boolean);
  const qr = qrSvg(google.responderUri, { color: '#111111', background: '#FFFFFF' });
  return (
    <div className="survey-share">
      <Field label={t('Link da condividere')} hint={t('Chiunque abbia il link può rispondere. Invialo per e-mail, chat o social, oppure stampa il codice QR.')}>
        <div className="survey-row">
          <input readOnly value={google.responderUri} onFocus={(event) => event.target.select()} />
          <button
            type="button"
            className="button"
            onClick={() => void navigator.clipboard?.writeText(google.responderUri).then(() => notify(translate('Link copiato')))}
          >
            {t('Copia')}
          </button>
          <button type="button" className="button" onClick={() => void openExternal(google.responderUri)}>{t('Apri')}</button>
        </div>
      </Field>
      <p className="survey-status-line">
        <StatusBadge status={survey.status} /> {status.join(' · ')}
      </p>
      {survey.status === 'open' && (
        <Field label={t('Scadenza')}>
          <DeadlineControl survey={survey} />
        </Field>
      )}
      <div className="survey-row">
        <button
          type="button"
          className="button"
          disabled={running !== null}
          onClick={() => void run('sync', async () => translate('Risposte aggiornate (+{n})', { n: Math.max(0, await syncResponses(survey.id)) }))}
        >
          {spinner('sync')}
          {t('Scarica le risposte ora')}
        </button>
        {survey.status === 'open' ? (
          <button
            type="button"
            className="button"
            disabled={running !== null}
            onClick={() => {
              if (!window.confirm(t('Chiudere il modulo adesso? Nessuno potrà più rispondere; i risultati vengono scaricati in Scriptor.'))) return;
              void run('close', async () => (await closeSurvey(survey.id, 'manual'), translate('Modulo chiuso: risultati in Scriptor.')));
            }}
          >
            {spinner('close')}
            {t('Chiudi ora e scarica i risultati')}
          </button>
        ) : (
          <button type="button" className="button" disabled={running !== null} onClick={() => void run('reopen', async () => (await reopenSurvey(survey.id, null), translate('Modulo riaperto.')))}>
            {spinner('reopen')}
            {t('Riapri il modulo')}
          </button>
        )}
        <button type="button" className="button" onClick={() => void openExternal(formEditUrl(google.formId))}>{t('Apri su Google Moduli')}</button>
      </div>
      {google.account && <p className="hint">{t('Creato con l’account {email}.', { email: google.account })}</p>}
      <div className="survey-qr">
        {/* The QR code is drawn from the link by our own encoder: only its rectangles. */}
        <div className="survey-qr-code" dangerouslySetInnerHTML={{ __html: qr }} />
        <button
          type="button"
          className="button"
          onClick={() => void saveFile({ defaultName: `QR - ${survey.title}.svg`, filters: [{ name: 'SVG', extensions: ['svg'] }], data: qr, mime: 'image/svg+xml' })}
        >
          {t('Salva il QR')}
        </button>
      </div>
    </div>
  );
}

// The definitive version for the print shop in three steps: the checklist, the confirmation with
// the unlock code that saves and freezes the thesis, and the definitive PDF and Word copies.
import { lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { AlertTriangle, CheckCircle2, Loader2 } from 'lucide-react';
import type { Project } from '../../document/project';
import { useAppStore } from '../../document/store';
import { i18nMark, useTranslate } from '../../i18n';
import { Field, Modal } from '../../ui/Modal';
import { formatDateTime } from '../../voice/stats/formats';
import { TranscriptAppendixPicker } from '../../voice/transcription/TranscriptAppendixPicker';
import { thesisLanguages } from '../exportNames';
import { ALL_LANGUAGES, LanguageSelect } from '../LanguageSelect';
import { typographyProblems, type TypographyProblem } from '../review/review';
import { typographyChecks } from './checks';
import { isUsableUnlockCode } from './unlockCode';
import { freezeThesis, saveFinalWordCopy } from './ui/freezing';
import './freeze.css';

const PrintPreviewDialog = lazy(async () => ({ default: (await import('../PrintPreviewDialog')).PrintPreviewDialog }));

type Step = 1 | 2 | 3;

const STEPS = [i18nMark('Controlli'), i18nMark('Conferma e codice'), i18nMark('Congelata')];

function StepBar({ step }: { step: Step }) {
  const t = useTranslate();
  return (
    <ol className="step-bar">
      {STEPS.map((label, index) => (
        <li key={label} className={index < step ? 'is-reached' : undefined} aria-current={index + 1 === step ? 'step' : undefined}>
          {t(label)}
        </li>
      ))}
    </ol>
  );
}

function ChecksStep({ project, problems, onNext }: { project: Project; problems: TypographyProblem[]; onNext: () => void }) {
  const t = useTranslate();
  const outline = useAppStore((s) => s.outline);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const openDialog = useAppStore((s) => s.openDialog);
  const [reviewed, setReviewed] = useState(false);
  const checks = useMemo(
    () => typographyChecks(project, t, new Set(Object.keys(outline.targets)), new Set(project.sources.map((source) => source.id))),
    [project, outline, t],
  );
  const failed = checks.filter((check) => !check.ok).length;
  return (
    <>
      <p className="field-hint">
        {t('La versione per la tipografia è quella definitiva: viene salvata, congelata e registrata come fine della tesi nelle statistiche. Per prove e bozze usa invece «Esporta (prova)», che non modifica nulla.')}
      </p>
      <ul className="typography-checks">
        {checks.map((check) => (
          <li key={check.text} className={check.ok ? 'is-ok' : 'is-warn'}>
            {check.ok ? <CheckCircle2 size={16} aria-hidden /> : <AlertTriangle size={16} aria-hidden />} {check.text}
          </li>
        ))}
      </ul>
      {failed > 0 && (
        <p className="field-hint">
          {failed === 1
            ? t('C’è un punto da controllare. Puoi correggerlo prima o procedere comunque.')
            : t('Ci sono {n} punti da controllare. Puoi correggerli prima o procedere comunque.', { n: failed })}
        </p>
      )}
      {project.meta.reviewRequired && problems.length > 0 && (
        <div className="notice warn" role="status">
          <strong>{t('Revisione del relatore: la tesi non è pronta.')}</strong>
          <ul className="review-problems">
            {problems.map((problem) => (
              <li key={problem.chapterId}>
                {problem.title || t('Senza titolo')} — {problem.reason === 'modified' ? t('modificato dopo l’approvazione') : t('non approvato')}
              </li>
            ))}
          </ul>
          <button type="button" className="link-button" onClick={() => openDialog('review')}>
            {t('Apri la Revisione')}
          </button>
        </div>
      )}
      <TranscriptAppendixPicker />
      <label className="checkbox">
        <input type="checkbox" checked={reviewed} onChange={(event) => setReviewed(event.target.checked)} />
        {t('Ho riletto la tesi e i controlli: voglio preparare la versione definitiva.')}
      </label>
      <div className="button-row freeze-actions">
        <button type="button" className="button" onClick={closeDialog}>{t('Annulla')}</button>
        <button type="button" className="button primary" disabled={!reviewed} onClick={onNext}>{t('Avanti')}</button>
      </div>
    </>
  );
}

function ConfirmStep({ onBack, onFrozen }: { onBack: () => void; onFrozen: () => void }) {
  const t = useTranslate();
  const [code, setCode] = useState('');
  const [repeated, setRepeated] = useState('');
  const [confirmed, setConfirmed] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mismatch = repeated !== '' && repeated !== code;
  const ready = confirmed && isUsableUnlockCode(code) && code === repeated && !busy;

  const freeze = async () => {
    setBusy(true);
    setError(null);
    try {
      const outcome = await freezeThesis(code);
      if (outcome.frozen) onFrozen();
      else setError(outcome.error ?? null);
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <div className="notice warn">
        <p><strong>{t('La tesi verrà salvata e congelata.')}</strong></p>
        <p>{t('Dopo il congelamento non sarà più possibile modificarla. Per sbloccarla servirà il codice che scegli ora: conservalo, non può essere recuperato.')}</p>
      </div>
      <Field label={t('Codice di sblocco (almeno 4 caratteri)')}>
        <input type="password" autoComplete="new-password" value={code} onChange={(event) => setCode(event.target.value)} data-autofocus />
      </Field>
      <Field label={t('Ripeti il codice')}>
        <input type="password" autoComplete="new-password" value={repeated} onChange={(event) => setRepeated(event.target.value)} />
      </Field>
      {mismatch && <p className="form-error" role="alert">{t('I due codici non coincidono.')}</p>}
      <label className="checkbox">
        <input type="checkbox" checked={confirmed} onChange={(event) => setConfirmed(event.target.checked)} />
        <span>
          {t('Confermo: questa è la versione definitiva per la tipografia.')} {t('Data e ora verranno registrate come fine della tesi.')}
        </span>
      </label>
      {error && <p className="form-error" role="alert">{error}</p>}
      <div className="button-row freeze-actions">
        <button type="button" className="button" onClick={onBack}>{t('Indietro')}</button>
        <button type="button" className="button primary" disabled={!ready} onClick={() => void freeze()}>
          {busy && <Loader2 size={14} className="spin" aria-hidden />}
          {t('Salva e congela')}
        </button>
      </div>
    </>
  );
}

function FrozenStep({ project, lang, onLang, onPreview }: { project: Project; lang: string; onLang: (lang: string) => void; onPreview: () => void }) {
  const t = useTranslate();
  const closeDialog = useAppStore((s) => s.closeDialog);
  const [wordBusy, setWordBusy] = useState(false);
  const frozenAt = project.frozen?.at ?? project.stats.finalAt ?? Date.now();

  const saveWord = async () => {
    setWordBusy(true);
    try {
      await saveFinalWordCopy(lang);
    } finally {
      setWordBusy(false);
    }
  };

  return (
    <>
      <div className="notice">
        <p><strong>{t('Tesi congelata il {date}.', { date: formatDateTime(frozenAt) })}</strong></p>
        <p>{t('Ora crea il PDF per la tipografia. Puoi salvarne anche una copia in Word.')}</p>
      </div>
      <LanguageSelect project={project} value={lang} onChange={onLang} allowAll />
      {lang === ALL_LANGUAGES && (
        <p className="field-hint">{t('Nell’anteprima del PDF scegli la lingua dal menu in alto e salva un PDF per ciascuna.')}</p>
      )}
      <div className="button-row freeze-actions">
        <button type="button" className="button" onClick={closeDialog}>{t('Chiudi')}</button>
        <button type="button" className="button" disabled={wordBusy} onClick={() => void saveWord()}>
          {wordBusy && <Loader2 size={14} className="spin" aria-hidden />}
          {t('Salva anche in Word')}
        </button>
        <button type="button" className="button primary" onClick={onPreview}>{t('Impagina il PDF per la tipografia')}</button>
      </div>
    </>
  );
}

export function TypographyDialog() {
  const t = useTranslate();
  const project = useAppStore((s) => s.project);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const [step, setStep] = useState<Step>(() => (project?.frozen ? 3 : 1));
  const recordExport = useAppStore((s) => s.recordExport);
  const [problems, setProblems] = useState<TypographyProblem[]>([]);
  const [lang, setLang] = useState(() => (project?.meta.languages.secondary.length ? ALL_LANGUAGES : (project?.meta.languages.primary ?? 'it')));
  const [preview, setPreview] = useState(false);

  useEffect(() => {
    const opened = useAppStore.getState().project;
    if (!opened) return;
    let current = true;
    void typographyProblems(opened).then((found) => current && setProblems(found));
    return () => {
      current = false;
    };
  }, []);

  if (!project) return null;
  // The preview covers the window and takes Escape for itself: the dialog waits behind it, unmounted.
  if (preview) {
    return (
      <Suspense fallback={null}>
        <PrintPreviewDialog
          project={project}
          title={t('Tipografia — versione definitiva')}
          onClose={() => setPreview(false)}
          lang={lang === ALL_LANGUAGES ? undefined : lang}
          languages={lang === ALL_LANGUAGES ? thesisLanguages(project) : undefined}
          pdfaFirst
          onPdfA={() => recordExport('tipografia-pdfa', true)}
        />
      </Suspense>
    );
  }
  return (
    <Modal title={t('Tipografia: versione definitiva')} onClose={closeDialog} wide>
      <StepBar step={step} />
      {step === 1 && <ChecksStep project={project} problems={problems} onNext={() => setStep(2)} />}
      {step === 2 && <ConfirmStep onBack={() => setStep(1)} onFrozen={() => setStep(3)} />}
      {step === 3 && <FrozenStep project={project} lang={lang} onLang={setLang} onPreview={() => setPreview(true)} />}
    </Modal>
  );
}

// The defence rehearsal: a timed talk recorded and measured for delivery and, with an AI
// service and enough words, judged by the coach against the written thesis.
import { useEffect, useRef, useState } from 'react';
import { useAppStore } from '../../document/store';
import { countWords } from '../../document/text';
import { projectInLanguage } from '../../document/translations';
import { useTranslate } from '../../i18n';
import { assistantProvider } from '../../language/ai';
import { Field, Modal } from '../../ui/Modal';
import { meterLevel, type AudioFrame } from '../capture/frames';
import { dictationEngine } from '../capture/recognition';
import { analyseDelivery, type DeliveryMetrics } from '../delivery/analysis';
import { DeliveryReport } from '../delivery/DeliveryReport';
import { recordSpokenAnswer, type SpokenAnswerRecorder } from '../delivery/recorder';
import { errorMessage } from './aiReply';
import { coachTalk, type CoachFeedback } from './coach';
import { drillLanguage } from './questions';
import { NOTHING_HEARD } from './SpokenAnswer';

const MINUTES = [3, 5, 10, 15, 20];
const FRAME_VIEW_MS = 120;
const CLOCK_MS = 250;
const PARTIAL_SHOWN = 400;
const COACH_MIN_WORDS = 25;

type Phase = 'setup' | 'rec' | 'busy' | 'done';

/** Seconds as m:ss. */
export const clock = (seconds: number): string => `${Math.floor(seconds / 60)}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;

export function DefenseDialog() {
  const t = useTranslate();
  const project = useAppStore((s) => s.project);
  const viewLang = useAppStore((s) => s.viewLang);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const openDialog = useAppStore((s) => s.openDialog);
  const [phase, setPhase] = useState<Phase>('setup');
  const [minutes, setMinutes] = useState(10);
  const [error, setError] = useState('');
  const [frame, setFrame] = useState<AudioFrame | null>(null);
  const [partial, setPartial] = useState('');
  const [elapsed, setElapsed] = useState(0);
  const [result, setResult] = useState<{ transcript: string; metrics: DeliveryMetrics } | null>(null);
  const [coaching, setCoaching] = useState(false);
  const [feedback, setFeedback] = useState<CoachFeedback | null>(null);
  const recorder = useRef<SpokenAnswerRecorder | null>(null);
  const hasAi = assistantProvider() !== null;
  const hasRecognition = dictationEngine() !== null;
  const lang = project ? drillLanguage(project, viewLang) : 'it';

  // Closing the dialog drops a talk still being recorded.
  useEffect(() => () => void recorder.current?.cancel(), []);

  const finish = async () => {
    const open = recorder.current;
    if (!open || !project) return;
    recorder.current = null;
    setPhase('busy');
    try {
      const talk = await open.stop();
      if (!talk.frames.some((f) => f.speech)) {
        setError(t(NOTHING_HEARD));
        setPhase('setup');
        return;
      }
      const transcript = talk.transcript.trim();
      const metrics = analyseDelivery(talk.frames, transcript, lang);
      setResult({ transcript, metrics });
      setPhase('done');
      if (hasAi && countWords(transcript) > COACH_MIN_WORDS) {
        setCoaching(true);
        coachTalk(projectInLanguage(project, lang), transcript, metrics, lang)
          .then(setFeedback, (failure: unknown) => setError(errorMessage(failure)))
          .finally(() => setCoaching(false));
      }
    } catch (failure) {
      setError(t(errorMessage(failure)));
      setPhase('setup');
    }
  };

  // The clock of the talk, which ends it at the chosen maximum.
  useEffect(() => {
    if (phase !== 'rec') return;
    const started = Date.now();
    const timer = window.setInterval(() => {
      const seconds = (Date.now() - started) / 1000;
      setElapsed(Math.min(seconds, minutes * 60));
      if (seconds >= minutes * 60) void finish();
    }, CLOCK_MS);
    return () => window.clearInterval(timer);
  }, [phase]);

  if (!project) return null;

  const start = async () => {
    setError('');
    setFeedback(null);
    setResult(null);
    setPartial('');
    setElapsed(0);
    setFrame(null);
    let shownAt = 0;
    try {
      recorder.current = await recordSpokenAnswer(lang, (next) => {
        if (Date.now() - shownAt < FRAME_VIEW_MS) return;
        shownAt = Date.now();
        setFrame(next);
      }, setPartial);
      setPhase('rec');
    } catch (failure) {
      setError(t(errorMessage(failure)));
    }
  };

  const level = frame ? meterLevel(frame.db) : 0;
  const listening = frame?.speech ? (frame.f0 ? t('Ti sento · {hz} Hz', { hz: Math.round(frame.f0) }) : t('Ti sento')) : t('In ascolto…');
  const errorLine = error && <p className="error" role="alert">{error}</p>;

  let body;
  let footer;
  if (phase === 'setup') {
    body = (
      <>
        <p>{t('Esponi la tesi a voce, come davanti alla commissione. Scriptor misura ritmo, pause, volume e intonazione, conta le parole di riempimento e le espressioni di incertezza, e calcola un indice di incertezza con i punti da migliorare.')}</p>
        <p className="hint">{hasAi ? t('Con l’IA ricevi anche un giudizio sul contenuto, confrontato con quello che hai scritto.') : t('Collegando un servizio di IA ricevi anche un giudizio sul contenuto.')}</p>
        <Field label={t('Durata massima')}>
          <select value={minutes} onChange={(event) => setMinutes(Number(event.target.value))}>
            {MINUTES.map((n) => <option key={n} value={n}>{t('{n} minuti', { n })}</option>)}
          </select>
        </Field>
        {!hasRecognition && (
          <p className="warning">
            {t('Senza riconoscimento della voce si analizza solo il suono (ritmo, pause, intonazione), non le parole.')}{' '}
            <button type="button" className="link-button" onClick={() => openDialog('settings', { tab: 'voce' })}>{t('Collega Groq (gratuito)')}</button>
          </p>
        )}
        {errorLine}
      </>
    );
    footer = <button type="button" className="button primary" onClick={() => void start()}>{t('Comincia a parlare')}</button>;
  } else if (phase === 'rec' || phase === 'busy') {
    body = (
      <>
        {phase === 'rec' ? (
          <>
            <p className="defense-clock">
              <span className={frame?.speech ? 'defense-dot speaking' : 'defense-dot'} style={{ transform: `scale(${0.6 + level})` }} aria-hidden />
              {`${clock(elapsed)} / ${clock(minutes * 60)}`}
            </p>
            <div className="voice-level" role="meter" aria-valuemin={0} aria-valuemax={1} aria-valuenow={level} aria-label={t('Livello del microfono')}>
              <span style={{ width: `${Math.round(level * 100)}%` }} />
            </div>
            <p role="status">{listening}</p>
          </>
        ) : (
          <p role="status">{t('Trascrivo e analizzo il discorso…')}</p>
        )}
        {partial && <p className="defense-partial" lang={lang}>{partial.slice(-PARTIAL_SHOWN)}</p>}
      </>
    );
    footer = phase === 'rec' && <button type="button" className="button primary" onClick={() => void finish()}>{t('Ho finito')}</button>;
  } else if (result) {
    const list = (title: string, items: string[]) => items.length > 0 && (<><h4>{title}</h4><ul>{items.map((item) => <li key={item}>{item}</li>)}</ul></>);
    body = (
      <>
        <DeliveryReport metrics={result.metrics} />
        {coaching && <p role="status">{t('L’IA confronta il discorso con la tesi…')}</p>}
        {feedback && (
          <section className="defense-coach">
            <h3>{t('Giudizio sul discorso')}</h3>
            {feedback.summary && <p>{feedback.summary}</p>}
            {list(t('Punti di forza'), feedback.strengths)}
            {list(t('Da migliorare'), feedback.improvements)}
            {list(t('Contenuto rispetto alla tesi'), feedback.content)}
            {list(t('Dove sei sembrato incerto'), feedback.uncertain.map((item) => `«${item.quote}» — ${item.why}`))}
          </section>
        )}
        {errorLine}
        {result.transcript && (
          <details>
            <summary>{t('Trascrizione')}</summary>
            <p lang={lang}>{result.transcript}</p>
          </details>
        )}
      </>
    );
    footer = (
      <>
        <button type="button" className="button" onClick={() => { setError(''); setPhase('setup'); }}>{t('Riprova')}</button>
        <button type="button" className="button primary" onClick={closeDialog}>{t('Chiudi')}</button>
      </>
    );
  }

  return (
    <Modal title={t('Prova della discussione')} onClose={closeDialog} footer={footer} wide="xl">
      {body}
    </Modal>
  );
}

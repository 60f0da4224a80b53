// The quiz on the thesis with written answers: questions from the AI examiner or from the text,
// each answer graded by the AI when one is set up, and the summary at the end.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Lightbulb } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { countWords } from '../../document/text';
import { projectInLanguage } from '../../document/translations';
import { useTranslate } from '../../i18n';
import { assistantProvider } from '../../language/ai';
import { Field, Modal } from '../../ui/Modal';
import { dictationEngine } from '../capture/recognition';
import type { DeliveryMetrics } from '../delivery/analysis';
import { DeliveryReport } from '../delivery/DeliveryReport';
import { speak, type SpeechHandle } from '../speech/speak';
import { SpokenAnswer } from './SpokenAnswer';
import { errorMessage } from './aiReply';
import { evaluateAnswer, type Evaluation } from './grading';
import { collectParagraphs, drillLanguage, makeQuestions, NOT_ENOUGH_TEXT, type Difficulty, type QuestionSet } from './questions';

const COUNTS = [3, 5, 8, 10, 15];
const MIN_WORDS = 30;

interface Answer {
  text: string;
  metrics?: DeliveryMetrics;
  evaluation?: Evaluation;
  skipped?: boolean;
}

type Phase = 'setup' | 'loading' | 'ask' | 'end';

const oneDecimal = (n: number) => String(Math.round(n * 10) / 10);

export function QuizDialog() {
  const t = useTranslate();
  const project = useAppStore((s) => s.project);
  const viewLang = useAppStore((s) => s.viewLang);
  const currentChapterId = useAppStore((s) => s.currentChapterId);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const openDialog = useAppStore((s) => s.openDialog);
  const [phase, setPhase] = useState<Phase>('setup');
  const [scope, setScope] = useState<'all' | 'current'>('all');
  const [count, setCount] = useState(5);
  const [level, setLevel] = useState<Difficulty>('standard');
  const [error, setError] = useState('');
  const [set, setSet] = useState<QuestionSet | null>(null);
  const [index, setIndex] = useState(0);
  const [answers, setAnswers] = useState<(Answer | undefined)[]>([]);
  const [grading, setGrading] = useState<Set<number>>(new Set());
  const [draft, setDraft] = useState('');
  // Grading answers for a set that "Nuove domande" has replaced are dropped.
  const setNumber = useRef(0);
  const [readAloud, setReadAloud] = useState(true);
  const hasRecognition = dictationEngine() !== null;
  const [spoken, setSpoken] = useState(hasRecognition);
  const [recording, setRecording] = useState(false);
  const speech = useRef<SpeechHandle | null>(null);
  const hasAi = assistantProvider() !== null;

  const silence = () => {
    speech.current?.cancel();
    speech.current = null;
  };
  // Any question still being read stops when the dialog closes.
  useEffect(() => silence, []);

  const lang = project ? drillLanguage(project, viewLang) : 'it';
  const sayQuestion = (text: string) => {
    silence();
    const handle = speak(text, lang);
    speech.current = handle;
    handle.done.catch((failure: unknown) => {
      if (speech.current === handle) setError(t(errorMessage(failure)));
    });
  };
  const shownQuestion = phase === 'ask' && set ? set.questions[index] : null;
  // Each question is read when it appears, unless it already has an answer.
  useEffect(() => {
    if (shownQuestion && readAloud && !answers[index]) sayQuestion(shownQuestion.question);
  }, [shownQuestion]);
  const chapterIds = scope === 'current' && currentChapterId ? [currentChapterId] : undefined;
  const words = useMemo(() => {
    if (!project) return 0;
    return collectParagraphs(projectInLanguage(project, lang), chapterIds).reduce((sum, unit) => sum + countWords(unit.text), 0);
  }, [project, lang, scope, currentChapterId]);
  if (!project) return null;

  const start = async () => {
    setError('');
    setPhase('loading');
    const number = ++setNumber.current;
    try {
      const made = await makeQuestions(project, { chapterIds, n: count, lang, level });
      if (number !== setNumber.current) return;
      if (!made.questions.length) throw new Error(t(NOT_ENOUGH_TEXT));
      setSet(made);
      setAnswers([]);
      setGrading(new Set());
      setIndex(0);
      setDraft('');
      setPhase('ask');
    } catch (failure) {
      if (number !== setNumber.current) return;
      setError(errorMessage(failure));
      setPhase('setup');
    }
  };

  const record = (at: number, answer: Answer) => setAnswers((list) => Object.assign([...list], { [at]: answer }));

  const submit = (text: string, metrics?: DeliveryMetrics) => {
    if (!set) return;
    const at = index;
    record(at, { text, metrics });
    if (!hasAi || !text) return;
    const number = setNumber.current;
    setGrading((busy) => new Set(busy).add(at));
    evaluateAnswer(set.questions[at], text, lang, metrics).then(
      (evaluation) => {
        if (number === setNumber.current) record(at, { text, metrics, evaluation });
      },
      (failure: unknown) => {
        if (number === setNumber.current) setError(errorMessage(failure));
      },
    ).finally(() => {
      if (number === setNumber.current) setGrading((busy) => { const next = new Set(busy); next.delete(at); return next; });
    });
  };

  const next = () => {
    silence();
    setError('');
    setDraft('');
    if (set && index + 1 < set.questions.length) setIndex(index + 1);
    else setPhase('end');
  };

  const restart = () => {
    silence();
    setNumber.current++;
    setSet(null);
    setError('');
    setPhase('setup');
  };

  let body;
  let footer;
  if (phase === 'setup' || phase === 'loading') {
    const enough = words >= MIN_WORDS;
    body = (
      <>
        <p>{t('Una voce ti fa domande a caso su quello che hai scritto finora, come all’esame. Rispondi a voce o per iscritto.')}</p>
        <Field label={t('Domande su')}>
          <select value={scope} onChange={(event) => setScope(event.target.value as 'all' | 'current')}>
            <option value="all">{t('Tutta la tesi')}</option>
            <option value="current">{t('Il capitolo aperto')}</option>
          </select>
        </Field>
        <Field label={t('Quante domande')}>
          <select value={count} onChange={(event) => setCount(Number(event.target.value))}>
            {COUNTS.map((n) => <option key={n} value={n}>{n}</option>)}
          </select>
        </Field>
        <Field label={t('Difficoltà')}>
          <select value={level} disabled={!hasAi} onChange={(event) => setLevel(event.target.value as Difficulty)}>
            <option value="easy">{t('Facile')}</option>
            <option value="standard">{t('Come alla discussione')}</option>
            <option value="hard">{t('Commissione severa')}</option>
          </select>
        </Field>
        <label className="checkbox">
          <input type="checkbox" checked={readAloud} onChange={(event) => setReadAloud(event.target.checked)} />
          {t('Leggi le domande ad alta voce')}
        </label>
        {!hasAi && (
          <p className="hint">
            {t('Senza un servizio di IA le domande si creano dal testo con modelli fissi e non c’è il giudizio sulle risposte: puoi confrontarle con il passaggio della tesi.')}{' '}
            <button type="button" className="link-button" onClick={() => openDialog('settings', { tab: 'scrittura' })}>{t('Collega un servizio di IA')}</button>
          </p>
        )}
        {!enough && <p className="warning" role="alert">{t('Non c’è ancora abbastanza testo per farti delle domande')}</p>}
        {phase === 'loading' && <p role="status">{t('Preparo le domande…')}</p>}
        {error && <p className="error" role="alert">{error}</p>}
      </>
    );
    footer = (
      <button type="button" className="button primary" disabled={!enough || phase === 'loading'} onClick={() => void start()}>
        {t('Fammi le domande')}
      </button>
    );
  } else if (phase === 'ask' && set) {
    const question = set.questions[index];
    const answer = answers[index];
    const busy = grading.has(index);
    const last = index + 1 === set.questions.length;
    body = (
      <>
        {index === 0 && set.aiError && <p className="warning">{`${t('L’IA non ha risposto: domande create dal testo.')} (${set.aiError})`}</p>}
        <p className="quiz-progress">
          {t('Domanda {i} di {n}', { i: index + 1, n: set.questions.length })}
          {question.chapter && <span className="chip">{question.chapter}</span>}
        </p>
        <p className="quiz-question" lang={lang}><strong>{question.question}</strong></p>
        <button type="button" className="button" onClick={() => sayQuestion(question.question)}>{t('Ripeti la domanda')}</button>
        {!answer && (
          <div className="segmented" role="group">
            <button type="button" className="button" aria-pressed={spoken} disabled={recording} onClick={() => setSpoken(true)}>{t('A voce')}</button>
            <button type="button" className="button" aria-pressed={!spoken} disabled={recording} onClick={() => setSpoken(false)}>{t('Per iscritto')}</button>
          </div>
        )}
        {!answer && spoken && (
          <>
            {!hasRecognition && <p className="hint">{t('Senza riconoscimento della voce si analizza solo come parli, non cosa dici.')}</p>}
            <SpokenAnswer lang={lang} stopReading={silence} onRecording={setRecording} onAnswer={submit} onError={setError} />
          </>
        )}
        {!answer && !spoken && (
          <>
            <textarea rows={5} value={draft} placeholder={t('Scrivi la risposta…')} onChange={(event) => setDraft(event.target.value)} />
            <button type="button" className="button primary" disabled={!draft.trim()} onClick={() => submit(draft.trim())}>
              {hasAi ? t('Valuta la risposta') : t('Conferma')}
            </button>
          </>
        )}
        {answer && (
          <section className="quiz-result">
            <h3>{t('La tua risposta')}</h3>
            <p>{answer.text}</p>
            {busy && <p role="status">{t('Valuto la risposta…')}</p>}
            {hasAi && !answer.evaluation && question.points.length > 0 && (
              <>
                <h4>{t('Punti di una buona risposta')}</h4>
                <ul>{question.points.map((point) => <li key={point}>{point}</li>)}</ul>
              </>
            )}
            {answer.evaluation && (
              <div className="quiz-evaluation">
                <p><strong>{`${oneDecimal(answer.evaluation.score)}/10 · ${answer.evaluation.verdict}`}</strong></p>
                {answer.evaluation.good.length > 0 && (<><h4>{t('Bene')}</h4><ul>{answer.evaluation.good.map((x) => <li key={x}>{x}</li>)}</ul></>)}
                {answer.evaluation.missing.length > 0 && (<><h4>{t('Manca o non è corretto')}</h4><ul>{answer.evaluation.missing.map((x) => <li key={x}>{x}</li>)}</ul></>)}
                {answer.evaluation.tip && <p><Lightbulb size={14} aria-hidden /> {answer.evaluation.tip}</p>}
              </div>
            )}
            {answer.metrics && countWords(answer.text) > 3 && <DeliveryReport metrics={answer.metrics} compact />}
            {!hasAi && question.excerpt && (
              <>
                <h4>{t('Confronta con quello che hai scritto')}</h4>
                <blockquote lang={lang}>{`${question.excerpt}…`}</blockquote>
              </>
            )}
          </section>
        )}
        {error && <p className="error" role="alert">{error}</p>}
      </>
    );
    footer = (
      <>
        <button type="button" className="button" disabled={recording} onClick={() => { if (!answer) record(index, { text: '', skipped: true }); next(); }}>
          {answer ? t('Avanti') : t('Salta')}
        </button>
        {answer && (
          <button type="button" className="button primary" disabled={last && busy} onClick={next}>
            {last ? t('Fine') : t('Domanda successiva')}
          </button>
        )}
      </>
    );
  } else if (set) {
    const graded = answers.filter((answer): answer is Answer & { evaluation: Evaluation } => !!answer?.evaluation);
    const mean = graded.reduce((sum, answer) => sum + answer.evaluation.score, 0) / Math.max(1, graded.length);
    body = (
      <>
        {graded.length > 0 && <p><strong>{`${oneDecimal(mean)}/10 · ${t('media di {n} risposte valutate', { n: graded.length })}`}</strong></p>}
        <ol className="quiz-summary">
          {set.questions.map((question, i) => {
            const answer = answers[i];
            const outcome = !answer || answer.skipped ? t('saltata') : answer.evaluation ? `${oneDecimal(answer.evaluation.score)}/10` : t('risposta data');
            const uncertainty = answer?.metrics ? ` · ${t('Incertezza: {n}/100', { n: answer.metrics.uncertainty })}` : '';
            return <li key={i}><span lang={lang}>{question.question}</span> — {outcome}{uncertainty}</li>;
          })}
        </ol>
      </>
    );
    footer = (
      <>
        <button type="button" className="button" onClick={restart}>{t('Nuove domande')}</button>
        <button type="button" className="button primary" onClick={closeDialog}>{t('Chiudi')}</button>
      </>
    );
  }

  return (
    <Modal title={t('Interrogazione sulla tesi')} onClose={closeDialog} footer={footer} wide>
      {body}
    </Modal>
  );
}

// The questionnaire's design: title, anonymity, description and the questions, editable while
// the survey is a draft.
import { useState, type KeyboardEvent } from 'react';
import type { Survey, SurveyQuestion, SurveyQuestionType } from '../../document/project';
import { newId } from '../../document/newProject';
import { openExternal } from '../../document/fileAccess';
import { useAppStore } from '../../document/store';
import { i18nMark, useTranslate } from '../../i18n';
import { Field } from '../../ui/Modal';
import { formEditUrl } from './forms';
import { CHOICE_TYPES, isGrid, newQuestion, QUESTION_TYPES } from './model';
import { withPastedLines, withQuestionType } from './resultsTable';

const RATING_ICONS: [SurveyQuestion['ratingIcon'], string, string][] = [
  ['STAR', '★', i18nMark('Stelle')],
  ['HEART', '♥', i18nMark('Cuori')],
  ['THUMB_UP', '👍', i18nMark('Pollici')],
];

function OptionList({ entries, placeholder, disabled, onChange }: { entries: string[]; placeholder: string; disabled: boolean; onChange: (entries: string[]) => void }) {
  const t = useTranslate();
  const set = (i: number, value: string) => onChange(entries.map((entry, j) => (j === i ? value : entry)));
  const onKeyDown = (i: number) => (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    onChange([...entries.slice(0, i + 1), '', ...entries.slice(i + 1)]);
  };
  return (
    <div className="survey-options">
      {entries.map((entry, i) => (
        <div key={i} className="survey-option">
          <input
            value={entry}
            placeholder={placeholder}
            disabled={disabled}
            onChange={(event) => set(i, event.target.value)}
            onKeyDown={onKeyDown(i)}
            onPaste={(event) => {
              const text = event.clipboardData.getData('text/plain');
              if (!/[\r\n]/.test(text)) return;
              event.preventDefault();
              onChange(withPastedLines(entries, i, text));
            }}
          />
          <button type="button" className="icon-button" disabled={disabled} onClick={() => onChange(entries.filter((_, j) => j !== i))}>
            {t('Rimuovi')}
          </button>
        </div>
      ))}
      <button type="button" className="button" disabled={disabled} onClick={() => onChange([...entries, ''])}>
        {t('Aggiungi')}
      </button>
    </div>
  );
}

interface QuestionProps {
  question: SurveyQuestion;
  index: number;
  count: number;
  disabled: boolean;
  onChange: (question: SurveyQuestion) => void;
  onMove: (by: -1 | 1) => void;
  onDuplicate: () => void;
  onRemove: () => void;
}

function QuestionEditor({ question: q, index, count, disabled, onChange, onMove, onDuplicate, onRemove }: QuestionProps) {
  const t = useTranslate();
  const set = (patch: Partial<SurveyQuestion>) => onChange({ ...q, ...patch });
  const descriptive = q.type === 'section' || q.type === 'text';
  return (
    <div className="survey-question">
      <div className="survey-question-head">
        <span className="survey-question-number">{index + 1}</span>
        <input
          value={q.title}
          disabled={disabled}
          placeholder={descriptive ? t('Titolo della sezione') : t('Testo della domanda')}
          onChange={(event) => set({ title: event.target.value })}
        />
        <select value={q.type} disabled={disabled} onChange={(event) => onChange(withQuestionType(q, event.target.value as SurveyQuestionType))}>
          {QUESTION_TYPES.map((type) => (
            <option key={type.type} value={type.type}>
              {t(type.label)}
            </option>
          ))}
        </select>
      </div>
      <input value={q.description} disabled={disabled} placeholder={t('Descrizione o istruzioni (facoltativa)')} onChange={(event) => set({ description: event.target.value })} />
      {CHOICE_TYPES.includes(q.type) && (
        <>
          <OptionList entries={q.options} placeholder={t('Opzione')} disabled={disabled} onChange={(options) => set({ options })} />
          {q.type !== 'dropdown' && (
            <label className="check">
              <input type="checkbox" checked={q.other} disabled={disabled} onChange={(event) => set({ other: event.target.checked })} />
              {t('Aggiungi «Altro…» con risposta libera')}
            </label>
          )}
        </>
      )}
      {isGrid(q.type) && (
        <div className="survey-grid-lists">
          <Field label={t('Righe (affermazioni)')}>
            <OptionList entries={q.rows} placeholder={t('Riga')} disabled={disabled} onChange={(rows) => set({ rows })} />
          </Field>
          <Field label={t('Colonne (risposte)')}>
            <OptionList entries={q.options} placeholder={t('Colonna')} disabled={disabled} onChange={(options) => set({ options })} />
          </Field>
        </div>
      )}
      {q.type === 'scale' && (
        <div className="survey-row">
          <Field label={t('Da')}>
            <select value={q.low === 0 ? 0 : 1} disabled={disabled} onChange={(event) => set({ low: Number(event.target.value) })}>
              {[0, 1].map((n) => <option key={n} value={n}>{n}</option>)}
            </select>
          </Field>
          <Field label={t('a')}>
            <select value={q.high} disabled={disabled} onChange={(event) => set({ high: Number(event.target.value) })}>
              {[2, 3, 4, 5, 6, 7, 8, 9, 10].map((n) => <option key={n} value={n}>{n}</option>)}
            </select>
          </Field>
          <Field label={t('Etichetta minimo')}>
            <input value={q.lowLabel} disabled={disabled} onChange={(event) => set({ lowLabel: event.target.value })} />
          </Field>
          <Field label={t('Etichetta massimo')}>
            <input value={q.highLabel} disabled={disabled} onChange={(event) => set({ highLabel: event.target.value })} />
          </Field>
        </div>
      )}
      {q.type === 'rating' && (
        <div className="survey-row">
          <Field label={t('Livelli')}>
            <select value={q.high} disabled={disabled} onChange={(event) => set({ high: Number(event.target.value) })}>
              {[3, 4, 5, 6, 7, 8, 9, 10].map((n) => <option key={n} value={n}>{n}</option>)}
            </select>
          </Field>
          <Field label={t('Simbolo')}>
            <select value={q.ratingIcon} disabled={disabled} onChange={(event) => set({ ratingIcon: event.target.value as SurveyQuestion['ratingIcon'] })}>
              {RATING_ICONS.map(([icon, mark, word]) => <option key={icon} value={icon}>{`${mark} ${t(word)}`}</option>)}
            </select>
          </Field>
        </div>
      )}
      <div className="survey-question-foot">
        {!descriptive && (
          <label className="check">
            <input type="checkbox" checked={q.required} disabled={disabled} onChange={(event) => set({ required: event.target.checked })} />
            {t('Obbligatoria')}
          </label>
        )}
        {(CHOICE_TYPES.includes(q.type) || isGrid(q.type)) && (
          <label className="check">
            <input type="checkbox" checked={q.shuffle} disabled={disabled} onChange={(event) => set({ shuffle: event.target.checked })} />
            {t('Ordine casuale')}
          </label>
        )}
        {index > 0 && <button type="button" className="icon-button" disabled={disabled} onClick={() => onMove(-1)}>{t('Sposta su')}</button>}
        {index < count - 1 && <button type="button" className="icon-button" disabled={disabled} onClick={() => onMove(1)}>{t('Sposta giù')}</button>}
        <button type="button" className="icon-button" disabled={disabled} onClick={onDuplicate}>{t('Duplica')}</button>
        <button type="button" className="icon-button" disabled={disabled} onClick={onRemove}>{t('Elimina')}</button>
      </div>
    </div>
  );
}

export function DesignTab({ survey, onNext }: { survey: Survey; onNext: () => void }) {
  const t = useTranslate();
  const [newType, setNewType] = useState<SurveyQuestionType>('radio');
  const locked = survey.status !== 'draft';
  const update = (patch: Partial<Survey> | ((s: Survey) => Survey)) => useAppStore.getState().updateSurvey(survey.id, patch);
  const setQuestions = (change: (questions: SurveyQuestion[]) => SurveyQuestion[]) => update((s) => ({ ...s, questions: change(s.questions) }));
  const remove = () => {
    if (window.confirm(t('Eliminare l’indagine «{title}» da Scriptor? Il modulo su Google (se pubblicato) non viene cancellato.', { title: survey.title }))) {
      useAppStore.getState().removeSurvey(survey.id);
    }
  };
  return (
    <div className="survey-design">
      {locked && survey.google && (
        <p className="warning">
          {t('Il modulo è già pubblicato: le domande si cambiano su Google Moduli (le modifiche arrivano in Scriptor con «Scarica le risposte»).')}{' '}
          <button type="button" className="link-button" onClick={() => void openExternal(formEditUrl(survey.google!.formId))}>
            {t('Apri su Google Moduli')}
          </button>
        </p>
      )}
      <Field label={t('Titolo dell’indagine')}>
        <input value={survey.title} disabled={locked} onChange={(event) => update({ title: event.target.value })} />
      </Field>
      <Field label={t('Risposte')}>
        <div className="segmented">
          <button type="button" aria-pressed={survey.anonymous} disabled={locked} onClick={() => update({ anonymous: true })}>{t('Anonime')}</button>
          <button type="button" aria-pressed={!survey.anonymous} disabled={locked} onClick={() => update({ anonymous: false })}>{t('Con e-mail (accesso Google)')}</button>
        </div>
      </Field>
      <Field label={t('Descrizione (compare in cima al modulo)')} hint={t('Presentati, spiega lo scopo della ricerca, quanto tempo serve e come userai i dati.')}>
        <textarea rows={3} value={survey.description} disabled={locked} onChange={(event) => update({ description: event.target.value })} />
      </Field>
      {survey.questions.map((question, index) => (
        <QuestionEditor
          key={question.id}
          question={question}
          index={index}
          count={survey.questions.length}
          disabled={locked}
          onChange={(changed) => setQuestions((qs) => qs.map((q) => (q.id === question.id ? changed : q)))}
          onMove={(by) =>
            setQuestions((qs) => {
              const moved = [...qs];
              const [taken] = moved.splice(index, 1);
              moved.splice(index + by, 0, taken);
              return moved;
            })
          }
          onDuplicate={() => setQuestions((qs) => [...qs.slice(0, index + 1), { ...question, id: newId() }, ...qs.slice(index + 1)])}
          onRemove={() => setQuestions((qs) => qs.filter((q) => q.id !== question.id))}
        />
      ))}
      {!locked && (
        <div className="survey-row">
          <select value={newType} onChange={(event) => setNewType(event.target.value as SurveyQuestionType)}>
            {QUESTION_TYPES.map((type) => (
              <option key={type.type} value={type.type}>
                {t(type.label)}
              </option>
            ))}
          </select>
          <button type="button" className="button" onClick={() => setQuestions((qs) => [...qs, newQuestion(newType)])}>
            {t('Aggiungi domanda')}
          </button>
        </div>
      )}
      <div className="survey-row">
        <button type="button" className="button danger" onClick={remove}>{t('Elimina indagine')}</button>
        {!locked && <button type="button" className="button primary" onClick={onNext}>{t('Avanti: pubblica')}</button>}
      </div>
    </div>
  );
}

// A questionnaire as the thesis keeps it: its question types, the columns its responses fill,
// the defaults of a new survey and question, and what stands in the way of publishing it.
import { i18nMark, translate } from '../../i18n';
import { newId } from '../../document/newProject';
import type { Survey, SurveyColumn, SurveyColumnKind, SurveyQuestion, SurveyQuestionType } from '../../document/project';

export interface QuestionTypeInfo {
  type: SurveyQuestionType;
  /** Italian; translated where it is shown. */
  label: string;
}

/** The question types in menu order. */
export const QUESTION_TYPES: readonly QuestionTypeInfo[] = [
  { type: 'radio', label: i18nMark('Scelta singola') },
  { type: 'checkbox', label: i18nMark('Caselle (più risposte)') },
  { type: 'dropdown', label: i18nMark('Menu a tendina') },
  { type: 'short', label: i18nMark('Risposta breve') },
  { type: 'paragraph', label: i18nMark('Paragrafo') },
  { type: 'scale', label: i18nMark('Scala lineare') },
  { type: 'rating', label: i18nMark('Valutazione (stelle)') },
  { type: 'grid', label: i18nMark('Griglia a scelta singola') },
  { type: 'checkgrid', label: i18nMark('Griglia di caselle') },
  { type: 'date', label: i18nMark('Data') },
  { type: 'datetime', label: i18nMark('Data e ora') },
  { type: 'time', label: i18nMark('Ora') },
  { type: 'section', label: i18nMark('Nuova sezione (pagina)') },
  { type: 'text', label: i18nMark('Testo descrittivo') },
];

/** The column kind each question type fills; section and descriptive text fill none. */
export const COLUMN_KINDS: Readonly<Record<SurveyQuestionType, SurveyColumnKind | null>> = {
  radio: 'choice',
  checkbox: 'multi',
  dropdown: 'choice',
  short: 'text',
  paragraph: 'text',
  scale: 'number',
  rating: 'number',
  grid: 'choice',
  checkgrid: 'multi',
  date: 'date',
  datetime: 'date',
  time: 'time',
  section: null,
  text: null,
};

export const CHOICE_TYPES: readonly SurveyQuestionType[] = ['radio', 'checkbox', 'dropdown'];
export const GRID_TYPES: readonly SurveyQuestionType[] = ['grid', 'checkgrid'];

export function isGrid(type: SurveyQuestionType): boolean {
  return GRID_TYPES.includes(type);
}

/** The key of a grid row's column: the question id, "::" and the row index. */
export function gridRowKey(questionId: string, row: number): string {
  return `${questionId}::${row}`;
}

export function newQuestion(type: SurveyQuestionType, title = ''): SurveyQuestion {
  const question: SurveyQuestion = {
    id: newId(),
    type,
    title,
    description: '',
    required: false,
    options: [],
    other: false,
    shuffle: false,
    low: 1,
    high: 5,
    lowLabel: '',
    highLabel: '',
    ratingIcon: 'STAR',
    rows: [],
  };
  if (CHOICE_TYPES.includes(type)) question.options = [1, 2, 3].map((n) => translate('Opzione {n}', { n }));
  if (isGrid(type)) {
    question.rows = [1, 2].map((n) => translate('Riga {n}', { n }));
    question.options = [translate('Per niente'), translate('Poco'), translate('Abbastanza'), translate('Molto')];
  }
  if (type === 'scale') {
    question.lowLabel = translate('Per niente');
    question.highLabel = translate('Moltissimo');
  }
  return question;
}

export function newSurvey(now = Date.now()): Survey {
  return {
    id: newId(),
    title: translate('Nuova indagine'),
    description: '',
    questions: [newQuestion('radio', translate('Prima domanda'))],
    anonymous: true,
    deadline: null,
    status: 'draft',
    reports: [],
    createdAt: now,
    updatedAt: now,
  };
}

/** The meta columns' labels are stored as they stand, whatever the UI language. */
export const SUBMITTED_COLUMN: SurveyColumn = { key: '_submitted', label: 'Data e ora', kind: 'meta', questionId: '' };
export const EMAIL_COLUMN: SurveyColumn = { key: '_email', label: 'E-mail', kind: 'meta', questionId: '' };

function valueColumn(question: SurveyQuestion, kind: SurveyColumnKind, key: string, label: string): SurveyColumn {
  const column: SurveyColumn = { key, label, kind, questionId: question.id };
  if (kind === 'choice' || kind === 'multi') {
    column.options = [...question.options];
    column.other = question.other;
  }
  if (question.type === 'scale') Object.assign(column, { min: question.low, max: question.high });
  if (question.type === 'rating') Object.assign(column, { min: 1, max: question.high });
  return column;
}

export function surveyColumns(questions: SurveyQuestion[], anonymous: boolean): SurveyColumn[] {
  const columns = [SUBMITTED_COLUMN, ...(anonymous ? [] : [EMAIL_COLUMN])].map((column) => ({ ...column }));
  for (const question of questions) {
    const kind = COLUMN_KINDS[question.type];
    if (!kind) continue;
    if (isGrid(question.type)) {
      question.rows.forEach((row, r) => {
        const column = valueColumn(question, kind, gridRowKey(question.id, r), `${question.title} [${row}]`);
        delete column.other;
        columns.push(column);
      });
    } else {
      columns.push(valueColumn(question, kind, question.id, question.title));
    }
  }
  return columns;
}

/** A deadline text (year-month-dayThour:minute) read as local time; null when it is not one. */
export function deadlineTime(deadline: string | null | undefined): number | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(deadline ?? '');
  if (!match) return null;
  const [year, month, day, hour, minute] = match.slice(1).map(Number);
  const time = new Date(year, month - 1, day, hour, minute).getTime();
  return Number.isFinite(time) ? time : null;
}

const DEADLINE_MARGIN_MS = 5 * 60_000;

const hasRepetition = (texts: string[]) => new Set(texts.map((text) => text.trim())).size !== texts.length;
const nonBlank = (texts: string[]) => texts.filter((text) => text.trim() !== '');

/** The problems that keep a survey from being published, in a fixed order; none when it can go. */
export function validateSurvey(survey: Survey, now = Date.now()): string[] {
  const problems: string[] = [];
  const real = survey.questions.filter((q) => q.type !== 'section' && q.type !== 'text');
  const choices = real.filter((q) => CHOICE_TYPES.includes(q.type) || isGrid(q.type));
  const add = (when: boolean, text: string) => {
    if (when) problems.push(text);
  };
  add(!survey.title.trim(), translate('Manca il titolo dell’indagine.'));
  add(real.length === 0, translate('Aggiungi almeno una domanda.'));
  add(real.some((q) => !q.title.trim()), translate('Alcune domande non hanno il testo.'));
  add(
    choices.some((q) => nonBlank(q.options).length < (isGrid(q.type) ? 1 : 2)),
    translate('Le domande a scelta hanno bisogno di almeno due opzioni.'),
  );
  add(real.some((q) => isGrid(q.type) && nonBlank(q.rows).length === 0), translate('Le griglie hanno bisogno di almeno una riga.'));
  add(choices.some((q) => hasRepetition(q.options)), translate('Alcune domande hanno opzioni ripetute.'));
  const deadline = deadlineTime(survey.deadline);
  add(deadline !== null && deadline < now + DEADLINE_MARGIN_MS, translate('La scadenza è già passata (o è troppo vicina).'));
  return problems;
}

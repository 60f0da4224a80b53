// The two-way mapping between the thesis's questions and Google Forms items, and the form's
// addresses. Only the fields this mapping reads or writes are typed.
import type { SurveyQuestion } from '../../document/project';
import { gridRowKey, isGrid, newQuestion } from './model';

/** Google Forms' addresses: the API and the web host of the view and edit links. Tests replace them. */
export const FORMS_ENDPOINTS = {
  api: 'https://forms.googleapis.com',
  web: 'https://docs.google.com',
};

export const formsApiBase = () => `${FORMS_ENDPOINTS.api}/v1/forms`;

export interface FormOption {
  value?: string;
  isOther?: boolean;
}

export interface FormQuestion {
  questionId?: string;
  required?: boolean;
  textQuestion?: { paragraph?: boolean };
  choiceQuestion?: { type?: string; options?: FormOption[]; shuffle?: boolean };
  scaleQuestion?: { low?: number; high?: number; lowLabel?: string; highLabel?: string };
  ratingQuestion?: { ratingScaleLevel?: number; iconType?: string };
  dateQuestion?: { includeYear?: boolean; includeTime?: boolean };
  timeQuestion?: { duration?: boolean };
  rowQuestion?: { title?: string };
}

export interface FormItem {
  itemId?: string;
  title?: string;
  description?: string;
  pageBreakItem?: Record<string, never>;
  textItem?: Record<string, never>;
  questionItem?: { question?: FormQuestion };
  questionGroupItem?: {
    questions?: FormQuestion[];
    grid?: { columns?: { type?: string; options?: FormOption[] }; shuffleQuestions?: boolean };
  };
}

export interface Form {
  formId?: string;
  info?: { title?: string; documentTitle?: string; description?: string };
  settings?: { emailCollectionType?: string };
  items?: FormItem[];
  responderUri?: string;
}

export const oneLine = (text: string) => text.replace(/[\r\n]+/g, ' ').trim();

/** Texts as a form takes them: on one line, no empties, no repetitions (the first kept). */
function cleanList(texts: string[]): string[] {
  return [...new Set(texts.map(oneLine).filter((text) => text !== ''))];
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, Math.round(value) || low));

const CHOICE_TYPE: Record<string, string> = { radio: 'RADIO', checkbox: 'CHECKBOX', dropdown: 'DROP_DOWN' };

function formQuestionOf(q: SurveyQuestion): FormQuestion {
  const required = q.required ? { required: true } : {};
  switch (q.type) {
    case 'paragraph':
      return { ...required, textQuestion: { paragraph: true } };
    case 'radio':
    case 'checkbox':
    case 'dropdown': {
      const options: FormOption[] = cleanList(q.options).map((value) => ({ value }));
      if (q.other && q.type !== 'dropdown') options.push({ isOther: true });
      return {
        ...required,
        choiceQuestion: {
          type: CHOICE_TYPE[q.type],
          options: options.length ? options : [{ value: 'Opzione 1' }],
          ...(q.shuffle ? { shuffle: true } : {}),
        },
      };
    }
    case 'scale':
      return {
        ...required,
        scaleQuestion: {
          low: q.low === 0 ? 0 : 1,
          high: clamp(q.high, 2, 10),
          ...(q.lowLabel.trim() ? { lowLabel: q.lowLabel.trim() } : {}),
          ...(q.highLabel.trim() ? { highLabel: q.highLabel.trim() } : {}),
        },
      };
    case 'rating':
      return { ...required, ratingQuestion: { ratingScaleLevel: clamp(q.high, 3, 10), iconType: q.ratingIcon } };
    case 'date':
      return { ...required, dateQuestion: { includeYear: true, includeTime: false } };
    case 'datetime':
      return { ...required, dateQuestion: { includeYear: true, includeTime: true } };
    case 'time':
      return { ...required, timeQuestion: { duration: false } };
    default:
      return { ...required, textQuestion: { paragraph: false } };
  }
}

export function questionToFormItem(q: SurveyQuestion): FormItem {
  const item: FormItem = { title: oneLine(q.title) || '—' };
  if (q.description.trim()) item.description = q.description.trim();
  if (q.type === 'section') return { ...item, pageBreakItem: {} };
  if (q.type === 'text') return { ...item, textItem: {} };
  if (isGrid(q.type)) {
    const rows = cleanList(q.rows);
    const columns = cleanList(q.options);
    return {
      ...item,
      questionGroupItem: {
        questions: (rows.length ? rows : ['—']).map((title) => ({ ...(q.required ? { required: true } : {}), rowQuestion: { title } })),
        grid: {
          columns: { type: q.type === 'grid' ? 'RADIO' : 'CHECKBOX', options: (columns.length ? columns : ['—']).map((value) => ({ value })) },
          ...(q.shuffle ? { shuffleQuestions: true } : {}),
        },
      },
    };
  }
  return { ...item, questionItem: { question: formQuestionOf(q) } };
}

const texts = (options: FormOption[] | undefined) =>
  (options ?? []).filter((option) => !option.isOther).map((option) => String(option.value ?? ''));

export function formItemToQuestion(item: FormItem, id: string): SurveyQuestion {
  const q: SurveyQuestion = { ...newQuestion('short'), id, title: item.title ?? '', description: item.description ?? '', options: [] };
  if (item.pageBreakItem) return { ...q, type: 'section' };
  const group = item.questionGroupItem;
  if (group) {
    const rowQuestions = group.questions ?? [];
    return {
      ...q,
      type: group.grid?.columns?.type === 'CHECKBOX' ? 'checkgrid' : 'grid',
      rows: rowQuestions.map((row) => row.rowQuestion?.title ?? ''),
      options: texts(group.grid?.columns?.options),
      required: rowQuestions[0]?.required === true,
      shuffle: group.grid?.shuffleQuestions === true,
    };
  }
  const question = item.questionItem?.question;
  if (!question) return { ...q, type: 'text' };
  const asked = { ...q, required: question.required === true };
  if (question.choiceQuestion) {
    const choice = question.choiceQuestion;
    return {
      ...asked,
      type: choice.type === 'CHECKBOX' ? 'checkbox' : choice.type === 'DROP_DOWN' ? 'dropdown' : 'radio',
      options: texts(choice.options),
      other: (choice.options ?? []).some((option) => option.isOther === true),
      shuffle: choice.shuffle === true,
    };
  }
  if (question.textQuestion) return { ...asked, type: question.textQuestion.paragraph ? 'paragraph' : 'short' };
  if (question.scaleQuestion) {
    const scale = question.scaleQuestion;
    return { ...asked, type: 'scale', low: scale.low ?? 1, high: scale.high ?? asked.high, lowLabel: scale.lowLabel ?? '', highLabel: scale.highLabel ?? '' };
  }
  if (question.ratingQuestion) {
    const rating = question.ratingQuestion;
    const icon = rating.iconType === 'HEART' || rating.iconType === 'THUMB_UP' ? rating.iconType : 'STAR';
    return { ...asked, type: 'rating', low: 1, high: rating.ratingScaleLevel ?? asked.high, ratingIcon: icon };
  }
  if (question.dateQuestion) return { ...asked, type: question.dateQuestion.includeTime ? 'datetime' : 'date' };
  if (question.timeQuestion) return { ...asked, type: 'time' };
  return asked;
}

/** The form's question ids of one item: a grid's row questions in order, or its single question. */
export function itemQuestionIds(item: FormItem): string[] {
  if (item.questionGroupItem) return (item.questionGroupItem.questions ?? []).map((q) => q.questionId ?? '').filter(Boolean);
  const id = item.questionItem?.question?.questionId;
  return id ? [id] : [];
}

/** The map from the form's question ids to local ids (grid rows as id + "::" + row index). */
export function questionMapOf(items: FormItem[], localIds: (string | undefined)[]): Record<string, string> {
  const map: Record<string, string> = {};
  items.forEach((item, i) => {
    const localId = localIds[i];
    if (!localId) return;
    const grid = item.questionGroupItem !== undefined;
    itemQuestionIds(item).forEach((formId, row) => {
      map[formId] = grid ? gridRowKey(localId, row) : localId;
    });
  });
  return map;
}

/** Items and questions paired by position. */
export function formQuestionMap(form: Form, questions: SurveyQuestion[]): Record<string, string> {
  return questionMapOf(form.items ?? [], questions.map((q) => q.id));
}

const FORM_ID = /[A-Za-z0-9_-]{20,}/;

/** The form id in an edit link or a bare id; none for a respondent link or anything else. */
export function parseFormLink(text: string): string | null {
  const linked = /forms\/d\/(?:e\/)?([A-Za-z0-9_-]{20,})/.exec(text);
  if (linked) return text.includes('/d/e/') ? null : linked[1];
  const bare = text.trim();
  return new RegExp(`^${FORM_ID.source}$`).test(bare) ? bare : null;
}

export function formEditUrl(formId: string): string {
  return `${FORMS_ENDPOINTS.web}/forms/d/${encodeURIComponent(formId)}/edit`;
}

export function formViewUrl(formId: string): string {
  return `${FORMS_ENDPOINTS.web}/forms/d/${encodeURIComponent(formId)}/viewform`;
}

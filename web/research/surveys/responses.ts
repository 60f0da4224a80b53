// The response table as functions of a survey: a download from the form merged into what is
// stored, and the student's edits. Each answers a new survey and is meant to be handed to
// `updateSurvey` as a function, so that it works on the survey as stored at that moment.
import { newId } from '../../document/newProject';
import type { Survey, SurveyColumn, SurveyData, SurveyQuestion, SurveyResponse, SurveyValue } from '../../document/project';
import { newSurveyReport } from '../surveyReport/report';
import { deadlineTime, surveyColumns } from './model';
import { formItemToQuestion, itemQuestionIds, questionMapOf, type Form } from './forms';

export interface FormAnswer {
  questionId?: string;
  textAnswers?: { answers?: { value?: string }[] };
}

export interface FormResponse {
  responseId?: string;
  createTime?: string;
  lastSubmittedTime?: string;
  respondentEmail?: string;
  answers?: Record<string, FormAnswer>;
}

/** Responses later than this past the deadline or the closing are late. */
export const LATE_MARGIN_MS = 60_000;

export const MANUAL_PREFIX = 'manual-';
export const isManualRow = (row: SurveyResponse) => row.id.startsWith(MANUAL_PREFIX);

export function emptyData(survey: Pick<Survey, 'questions' | 'anonymous'>): SurveyData {
  return { columns: surveyColumns(survey.questions, survey.anonymous), rows: [], fetchedAt: 0 };
}

/** The survey's questions as the form now has them, with the map from its question ids. */
export function questionsFromForm(form: Form, survey: Survey): { questions: SurveyQuestion[]; questionMap: Record<string, string> } {
  const stored = survey.google?.questionMap ?? {};
  const items = form.items ?? [];
  const questions = items.map((item) => {
    const known = itemQuestionIds(item).find((formId) => stored[formId] !== undefined);
    const id = known ? stored[known].split('::')[0] : newId();
    const fromForm = formItemToQuestion(item, id);
    const local = survey.questions.find((q) => q.id === id);
    if (!local) return fromForm;
    return {
      ...local,
      title: fromForm.title,
      options: fromForm.options.length ? fromForm.options : local.options,
      rows: fromForm.rows.length ? fromForm.rows : local.rows,
    };
  });
  return { questions, questionMap: questionMapOf(items, questions.map((q) => q.id)) };
}

export function collectsEmail(form: Form): boolean {
  const type = form.settings?.emailCollectionType;
  return type !== undefined && type !== 'DO_NOT_COLLECT';
}

function answerValue(answer: FormAnswer, column: SurveyColumn): SurveyValue {
  const texts = (answer.textAnswers?.answers ?? []).map((entry) => entry.value ?? '').filter((text) => text !== '');
  if (texts.length === 0) return null;
  if (column.kind === 'multi') return texts;
  if (column.kind === 'number') {
    const number = Number(texts[0]);
    return texts[0].trim() !== '' && Number.isFinite(number) ? number : texts[0];
  }
  return texts[0];
}

const responseTime = (response: FormResponse) => Date.parse(response.lastSubmittedTime ?? response.createTime ?? '') || 0;

/** When responses stop counting: the deadline, else the closing; null while neither is set. */
export function cutOffTime(survey: Survey): number | null {
  return deadlineTime(survey.deadline) ?? survey.google?.closedAt ?? null;
}

export interface Download {
  form: Form;
  responses: FormResponse[];
  fetchedAt: number;
}

const REPORTED_KINDS = new Set(['text', 'choice', 'multi', 'number']);

/**
 * The survey with a download from its form stored: questions and columns follow the form, rows
 * edited by hand, the exclusions, the manual rows and the deleted ids are taken from `survey`.
 */
export function withDownload(survey: Survey, download: Download): Survey {
  if (!survey.google) return survey;
  const { questions, questionMap } = questionsFromForm(download.form, survey);
  const emails = collectsEmail(download.form);
  const columns = surveyColumns(questions, !emails);
  const columnOf = new Map(columns.map((column) => [column.key, column]));
  const stored = new Map((survey.data?.rows ?? []).map((row) => [row.id, row]));
  const deleted = new Set(survey.data?.deleted ?? []);
  const cutOff = cutOffTime(survey);

  const downloaded: SurveyResponse[] = [];
  for (const response of download.responses) {
    const id = response.responseId ?? '';
    if (!id || deleted.has(id)) continue;
    const before = stored.get(id);
    if (before?.edited) {
      downloaded.push(before);
      continue;
    }
    const submittedAt = responseTime(response);
    const values: Record<string, SurveyValue> = {};
    for (const [formId, answer] of Object.entries(response.answers ?? {})) {
      const column = columnOf.get(questionMap[formId] ?? '');
      if (column) values[column.key] = answerValue(answer, column);
    }
    const late = cutOff !== null && submittedAt > cutOff + LATE_MARGIN_MS;
    downloaded.push({
      id,
      submittedAt,
      ...(emails && response.respondentEmail ? { email: response.respondentEmail } : {}),
      values,
      ...(late ? { late: true } : {}),
      excluded: before ? before.excluded : late,
    });
  }
  downloaded.sort((a, b) => a.submittedAt - b.submittedAt);
  const rows = [...downloaded, ...(survey.data?.rows ?? []).filter(isManualRow)];

  const oldKeys = new Set((survey.data?.columns ?? []).map((column) => column.key));
  const added = columns.filter((column) => !oldKeys.has(column.key) && REPORTED_KINDS.has(column.kind));
  const reports = survey.reports.length
    ? survey.reports.map((report) =>
        added.length === 0
          ? report
          : { ...report, blocks: [...report.blocks, ...added.map((column) => ({ id: newId(), key: column.key, chart: 'auto', stats: column.kind === 'number' }))] },
      )
    : [newSurveyReport({ ...survey, questions, data: { columns, rows, fetchedAt: download.fetchedAt } }, newId)];

  return {
    ...survey,
    questions,
    google: { ...survey.google, questionMap },
    data: { columns, rows, fetchedAt: download.fetchedAt, ...(deleted.size ? { deleted: [...deleted] } : {}) },
    reports,
  };
}

function dataOf(survey: Survey): SurveyData {
  return survey.data ?? emptyData(survey);
}

function withRows(survey: Survey, change: (rows: SurveyResponse[]) => SurveyResponse[], deleted?: string[]): Survey {
  const data = dataOf(survey);
  return { ...survey, data: { ...data, rows: change(data.rows), ...(deleted ? { deleted } : {}) } };
}

export function withResponseValue(survey: Survey, rowId: string, key: string, value: SurveyValue): Survey {
  return withRows(survey, (rows) => rows.map((row) => (row.id === rowId ? { ...row, values: { ...row.values, [key]: value }, edited: true } : row)));
}

export function withRowsExcluded(survey: Survey, rowIds: string[], excluded: boolean): Survey {
  const chosen = new Set(rowIds);
  return withRows(survey, (rows) => rows.map((row) => (chosen.has(row.id) ? { ...row, excluded } : row)));
}

export function withManualRow(survey: Survey, rowId: string, now: number): Survey {
  return withRows(survey, (rows) => [...rows, { id: rowId, submittedAt: now, values: {}, excluded: false, edited: true }]);
}

export const newManualRowId = () => MANUAL_PREFIX + newId();

/** The survey without the given rows; the form's own ones are remembered so that downloads skip them. */
export function withoutRows(survey: Survey, rowIds: string[]): Survey {
  const chosen = new Set(rowIds);
  const data = dataOf(survey);
  const fromForm = data.rows.filter((row) => chosen.has(row.id) && !isManualRow(row)).map((row) => row.id);
  const deleted = fromForm.length ? [...new Set([...(data.deleted ?? []), ...fromForm])] : data.deleted;
  return withRows(survey, (rows) => rows.filter((row) => !chosen.has(row.id)), deleted);
}

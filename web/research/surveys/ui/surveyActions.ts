// What the surveys dialog and the deadline job do to the open thesis: publishing, linking,
// downloading, closing and reopening forms, and the response-table edits. Every change goes
// through the store's survey actions; downloads are merged into the survey as stored when they end.
import { translate } from '../../../i18n';
import { newId } from '../../../document/newProject';
import type { Survey, SurveyValue } from '../../../document/project';
import { getAppSettings } from '../../../document/settings';
import { saveFile } from '../../../document/fileAccess';
import { useAppStore } from '../../../document/store';
import { isGoogleConnected } from '../../google/account';
import { newSurveyReport } from '../../surveyReport/report';
import { deadlineTime, newSurvey, surveyColumns, validateSurvey } from '../model';
import { formItemToQuestion, formQuestionMap, formViewUrl } from '../forms';
import { createPublishedForm, getForm, listResponses, setAcceptingResponses } from '../formsApi';
import { collectsEmail, newManualRowId, withDownload, withManualRow, withoutRows, withResponseValue, withRowsExcluded } from '../responses';
import { surveyCsv, surveyCsvName, withImportedCsv } from '../csv';

const store = () => useAppStore.getState();

export function findSurvey(id: string): Survey | undefined {
  return store().project?.surveys.find((survey) => survey.id === id);
}

function surveyOrFail(id: string): Survey {
  const survey = findSurvey(id);
  if (!survey) throw new Error(translate('Indagine non trovata: è stata eliminata?'));
  return survey;
}

function requireConnection(): void {
  if (!isGoogleConnected()) throw new Error(translate('Collega prima il tuo account Google (Impostazioni → App → Account Google).'));
}

const isFrozen = () => Boolean(store().project?.frozen);

/** Publishes a draft as a new Google Form; on any failure the survey stays a draft. */
export async function publishSurvey(surveyId: string): Promise<void> {
  requireConnection();
  const survey = surveyOrFail(surveyId);
  const { form, responderUri } = await createPublishedForm(survey);
  const now = Date.now();
  store().updateSurvey(surveyId, (current) => {
    const data = { columns: surveyColumns(current.questions, current.anonymous), rows: [], fetchedAt: now };
    return {
      ...current,
      status: 'open',
      google: { formId: form.formId!, responderUri, account: getAppSettings().googleAccount, publishedAt: now, questionMap: formQuestionMap(form, current.questions) },
      data,
      reports: current.reports.length ? current.reports : [newSurveyReport({ ...current, data }, newId)],
    };
  });
}

/** A new survey following an existing form of the account, with its responses; answers its id. */
export async function linkExistingForm(formId: string): Promise<string> {
  requireConnection();
  const form = await getForm(formId);
  const questions = (form.items ?? []).map((item) => formItemToQuestion(item, newId()));
  const anonymous = !collectsEmail(form);
  const now = Date.now();
  const base = newSurvey(now);
  const data = { columns: surveyColumns(questions, anonymous), rows: [], fetchedAt: 0 };
  const survey: Survey = {
    ...base,
    title: form.info?.title || form.info?.documentTitle || 'Indagine',
    description: form.info?.description ?? '',
    questions,
    anonymous,
    status: 'open',
    google: { formId, responderUri: form.responderUri || formViewUrl(formId), account: getAppSettings().googleAccount, publishedAt: now, questionMap: formQuestionMap(form, questions) },
    data,
  };
  survey.reports = [newSurveyReport(survey, newId)];
  store().addSurvey(survey);
  await syncResponses(survey.id);
  return survey.id;
}

/** Downloads every response of the survey's form; answers how many rows were added. */
export async function syncResponses(surveyId: string, allowWhileFrozen = false): Promise<number> {
  const survey = surveyOrFail(surveyId);
  if (!survey.google) return 0;
  const form = await getForm(survey.google.formId);
  const responses = await listResponses(survey.google.formId);
  if (isFrozen() && !allowWhileFrozen) {
    store().notify(translate('La tesi è congelata: le nuove risposte non vengono importate.'), 'warn');
    return 0;
  }
  let added = 0;
  const fetchedAt = Date.now();
  store().updateSurvey(
    surveyId,
    (current) => {
      const next = withDownload(current, { form, responses, fetchedAt });
      added = (next.data?.rows.length ?? 0) - (current.data?.rows.length ?? 0);
      return next;
    },
    allowWhileFrozen,
  );
  return added;
}

export async function closeSurvey(surveyId: string, reason: 'manual' | 'deadline'): Promise<number> {
  const survey = surveyOrFail(surveyId);
  if (!survey.google) return 0;
  await setAcceptingResponses(survey.google.formId, false);
  const closedAt = (reason === 'deadline' ? deadlineTime(survey.deadline) : null) ?? Date.now();
  store().updateSurvey(surveyId, (current) => ({ ...current, status: 'closed', google: current.google && { ...current.google, closedAt } }), true);
  const added = await syncResponses(surveyId);
  store().updateSurvey(surveyId, { resultsNotified: true }, true);
  return added;
}

/** The problem with a deadline for an open survey, if any (a past one would close it at once). */
export function deadlineProblem(deadline: string | null, now = Date.now()): string | null {
  return validateSurvey({ ...newSurvey(now), deadline }, now).find((text) => text === translate('La scadenza è già passata (o è troppo vicina).')) ?? null;
}

export function setSurveyDeadline(surveyId: string, deadline: string | null): void {
  const problem = deadlineProblem(deadline);
  if (problem) throw new Error(problem);
  store().updateSurvey(surveyId, { deadline }, true);
}

export async function reopenSurvey(surveyId: string, deadline: string | null): Promise<void> {
  const problem = deadlineProblem(deadline);
  if (problem) throw new Error(problem);
  const survey = surveyOrFail(surveyId);
  if (!survey.google) return;
  await setAcceptingResponses(survey.google.formId, true);
  store().updateSurvey(
    surveyId,
    (current) => {
      const google = current.google && { ...current.google };
      delete google?.closedAt;
      return { ...current, status: 'open', deadline, resultsNotified: false, google };
    },
    true,
  );
}

let deadlineCheckRunning = false;

/** Closes every open published survey whose deadline has passed; one survey's failure stops none. */
export async function checkSurveyDeadlines(now = Date.now()): Promise<void> {
  if (deadlineCheckRunning || !isGoogleConnected()) return;
  deadlineCheckRunning = true;
  try {
    const due = (store().project?.surveys ?? []).filter((survey) => {
      const deadline = deadlineTime(survey.deadline);
      return survey.status === 'open' && survey.google && deadline !== null && deadline <= now;
    });
    for (const survey of due) {
      try {
        await closeSurvey(survey.id, 'deadline');
        const counted = findSurvey(survey.id)?.data?.rows.filter((row) => !row.excluded).length ?? 0;
        store().notify(translate('Indagine «{title}» chiusa alla scadenza: {n} risposte arrivate in Scriptor.', { title: survey.title, n: counted }));
      } catch (error) {
        console.error('scadenza indagine', error);
      }
    }
  } finally {
    deadlineCheckRunning = false;
  }
}

const FIRST_CHECK_MS = 4_000;
const CHECK_EVERY_MS = 5 * 60_000;

/** The thesis job: a check 4 s after opening, then every 5 minutes; answers the stop. */
export function startSurveyDeadlineJob(): () => void {
  const run = () => void checkSurveyDeadlines();
  let repeat: ReturnType<typeof setInterval> | undefined;
  const first = setTimeout(() => {
    run();
    repeat = setInterval(run, CHECK_EVERY_MS);
  }, FIRST_CHECK_MS);
  return () => {
    clearTimeout(first);
    clearInterval(repeat);
  };
}

/* ---------- The response table ---------- */

export function setResponseValue(surveyId: string, rowId: string, key: string, value: SurveyValue): void {
  store().updateSurvey(surveyId, (survey) => withResponseValue(survey, rowId, key, value));
}

export function setRowsExcluded(surveyId: string, rowIds: string[], excluded: boolean): void {
  store().updateSurvey(surveyId, (survey) => withRowsExcluded(survey, rowIds, excluded));
}

export function addManualRow(surveyId: string): string {
  const rowId = newManualRowId();
  store().updateSurvey(surveyId, (survey) => withManualRow(survey, rowId, Date.now()));
  return rowId;
}

export function deleteRows(surveyId: string, rowIds: string[]): void {
  store().updateSurvey(surveyId, (survey) => withoutRows(survey, rowIds));
}

/** Replaces the rows with those of a CSV text; answers how many (0 and a notice when none is recognised). */
export function importResponsesCsv(surveyId: string, text: string): number {
  const imported = withImportedCsv(surveyOrFail(surveyId), text);
  if (!imported) {
    store().notify(translate('Nessuna riga riconosciuta nel file'), 'warn');
    return 0;
  }
  store().updateSurvey(surveyId, (survey) => withImportedCsv(survey, text)?.survey ?? survey);
  return imported.count;
}

/** Reads a CSV file's bytes as UTF-8, a byte that is not read as the replacement character. */
export function decodeCsvBytes(bytes: Uint8Array): string {
  return new TextDecoder('utf-8', { fatal: false }).decode(bytes);
}

export function exportSurveyCsv(survey: Survey): Promise<string | null> {
  return saveFile({ defaultName: surveyCsvName(survey), data: surveyCsv(survey), filters: [{ name: 'CSV', extensions: ['csv'] }], mime: 'text/csv' });
}

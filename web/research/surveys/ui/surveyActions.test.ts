// @vitest-environment jsdom
// Publishing, linking, downloading, closing and reopening against a loopback fake of Google
// Forms, through the shell's proxy as on the desktop.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Survey } from '../../../document/project';
import { createProject } from '../../../document/newProject';
import { useAppStore } from '../../../document/store';
import { installProxyShell } from '../../../language/testing/fakeShell';
import { useTestSettings } from '../../../language/testing/settings';
import { GOOGLE_ENDPOINTS, GoogleAccessCache } from '../../google/account';
import { FORMS_ENDPOINTS } from '../forms';
import { newQuestion, newSurvey } from '../model';
import { fakeResponse, startFormsFake, withServerIds, type FormsFake } from '../testing/formsFake';
import {
  addManualRow, checkSurveyDeadlines, closeSurvey, deleteRows, importResponsesCsv, linkExistingForm, publishSurvey, reopenSurvey,
  setResponseValue, setRowsExcluded, setSurveyDeadline, startSurveyDeadlineJob, syncResponses,
} from './surveyActions';

const store = () => useAppStore.getState();
const surveyOf = (id: string) => store().project!.surveys.find((s) => s.id === id)!;
const NOT_CONNECTED = 'Collega prima il tuo account Google (Impostazioni → App → Account Google).';

/** A deadline text (local time, minutes) `minutes` from now, and its time. */
function deadlineIn(minutes: number): { text: string; time: number } {
  const date = new Date(Date.now() + minutes * 60_000);
  date.setSeconds(0, 0);
  const pad = (n: number) => String(n).padStart(2, '0');
  return { text: `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:${pad(date.getMinutes())}`, time: date.getTime() };
}

let fake: FormsFake;
beforeAll(async () => {
  fake = await startFormsFake();
  GOOGLE_ENDPOINTS.token = `${fake.url}/token`;
  FORMS_ENDPOINTS.api = fake.url;
});
afterAll(() => fake.close());
beforeEach(() => {
  installProxyShell();
  useTestSettings({ googleRefreshToken: 'refresh', googleClientId: 'client', googleAccount: 'ada@example.org' });
  GoogleAccessCache.token = '';
  GoogleAccessCache.until = 0;
  fake.forms.clear();
  fake.pageCap = 5000;
  fake.intercept = undefined;
  store().close();
  store().load({ ...createProject(), surveys: [] }, '/tmp/t.scriptor');
  useAppStore.setState({ toast: null });
});
afterEach(() => {
  fake.server.requests.length = 0;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function draft(): Survey {
  const survey = newSurvey();
  survey.title = 'Abitudini di studio';
  survey.description = ' Per la tesi ';
  survey.questions = [
    { ...newQuestion('radio', 'Anno di corso'), options: ['Primo', 'Secondo'] },
    { ...newQuestion('grid', 'Quanto studi'), rows: ['Mattina', 'Sera'] },
    { ...newQuestion('scale', 'Soddisfazione'), low: 3, high: 12 },
    newQuestion('section', 'Parte 2'),
    newQuestion('paragraph', 'Commenti'),
  ];
  store().addSurvey(survey);
  return survey;
}

/** A form already in the account, as another tool made it: a radio, a checkbox with other, a number. */
function existingForm(emails: boolean) {
  const items = [
    { title: 'Sesso', questionItem: { question: { choiceQuestion: { type: 'RADIO', options: [{ value: 'F' }, { value: 'M' }] } } } },
    { title: 'Sport', questionItem: { question: { choiceQuestion: { type: 'CHECKBOX', options: [{ value: 'Calcio' }, { isOther: true }] } } } },
    { title: 'Voto', questionItem: { question: { scaleQuestion: { low: 1, high: 5 } } } },
  ].map(withServerIds);
  const formId = '1existingFormAbcdefghijkl';
  const ids = items.map((item) => item.questionItem!.question!.questionId!);
  fake.forms.set(formId, {
    form: { formId, info: { documentTitle: 'Sondaggio sport' }, settings: emails ? { emailCollectionType: 'VERIFIED' } : {}, items, responderUri: 'https://forms.example/r' },
    responses: [],
  });
  return { formId, ids, entry: fake.forms.get(formId)! };
}

describe('publishSurvey', () => {
  it('creates the form, fills and publishes it, and stores the link, the question map and a report', async () => {
    const survey = draft();
    await publishSurvey(survey.id);
    const calls = fake.server.requests.filter((r) => r.path !== '/token').map((r) => `${r.method} ${decodeURIComponent(r.path)}`);
    const formId = [...fake.forms.keys()][0];
    expect(calls).toEqual([
      'POST /v1/forms', `POST /v1/forms/${formId}:batchUpdate`, `POST /v1/forms/${formId}:setPublishSettings`, `GET /v1/forms/${formId}`,
    ]);
    const [create, batch, publish] = fake.server.requests.filter((r) => r.method === 'POST' && r.path !== '/token');
    expect(create.json()).toEqual({ info: { title: 'Abitudini di studio', documentTitle: 'Abitudini di studio' } });
    const body = batch.json<{ includeFormInResponse: boolean; requests: Record<string, Record<string, unknown>>[] }>();
    expect(body.includeFormInResponse).toBe(true);
    expect(body.requests.map((r) => Object.keys(r)[0])).toEqual(['updateFormInfo', 'updateSettings', ...Array(5).fill('createItem')]);
    expect(body.requests[0].updateFormInfo).toEqual({ info: { description: 'Per la tesi' }, updateMask: 'description' });
    expect(body.requests[1].updateSettings.settings).toEqual({ emailCollectionType: 'DO_NOT_COLLECT' });
    expect(body.requests[4].createItem).toMatchObject({ item: { questionItem: { question: { scaleQuestion: { low: 1, high: 10 } } } }, location: { index: 2 } });
    expect(publish.json()).toEqual({ publishSettings: { publishState: { isPublished: true, isAcceptingResponses: true } }, updateMask: 'publishState' });

    const stored = surveyOf(survey.id);
    const [radio, grid] = survey.questions;
    expect(stored).toMatchObject({ status: 'open', google: { formId, responderUri: `https://forms.example/d/e/${formId}/viewform`, account: 'ada@example.org' } });
    expect(Object.values(stored.google!.questionMap).sort()).toEqual([radio.id, `${grid.id}::0`, `${grid.id}::1`, survey.questions[2].id, survey.questions[4].id].sort());
    expect(stored.data!.columns.map((c) => c.key)).toEqual(['_submitted', radio.id, `${grid.id}::0`, `${grid.id}::1`, survey.questions[2].id, survey.questions[4].id]);
    expect(stored.reports.map((r) => r.blocks.length)).toEqual([5]);
  });

  it.each<[string, () => void, string]>([
    ['no account', () => useTestSettings({ googleRefreshToken: '' }), NOT_CONNECTED],
    ['a refused batch', () => (fake.intercept = (r) => (r.path.endsWith(':batchUpdate') ? { status: 500, json: { error: { message: 'Backend error' } } } : undefined)), 'Google (500): Backend error'],
    ['a created form without id', () => (fake.intercept = (r) => (r.path === '/v1/forms' ? { json: { info: {} } } : undefined)), 'Google Forms non ha restituito l’identificativo del modulo creato.'],
  ])('leaves a draft after %s', async (_, arrange, message) => {
    const survey = draft();
    arrange();
    await expect(publishSurvey(survey.id)).rejects.toThrow(message);
    expect([surveyOf(survey.id).status, surveyOf(survey.id).google]).toEqual(['draft', undefined]);
  });
});

describe('linkExistingForm and syncResponses', () => {
  it('follows the form and downloads three pages, typed, in time order, with e-mails when collected', async () => {
    const { formId, ids, entry } = existingForm(true);
    const base = Date.parse('2026-03-01T10:00:00Z');
    entry.responses = [
      fakeResponse('r3', base + 3000, { [ids[0]]: ['M'], [ids[2]]: ['4'] }, 'c@x.it'),
      fakeResponse('r1', base + 1000, { [ids[0]]: ['F'], [ids[1]]: ['Calcio', 'Scherma'], [ids[2]]: ['5'] }, 'a@x.it'),
      fakeResponse('r2', base + 2000, { [ids[1]]: [''] }, 'b@x.it'),
      fakeResponse('r5', base + 5000, { [ids[2]]: ['tanto'] }),
      fakeResponse('r4', base + 4000, {}),
    ];
    fake.pageCap = 2;
    const id = await linkExistingForm(formId);
    const survey = surveyOf(id);
    expect(survey).toMatchObject({ title: 'Sondaggio sport', anonymous: false, status: 'open', google: { formId, responderUri: 'https://forms.example/r' } });
    expect(survey.questions.map((q) => [q.type, q.title, q.other])).toEqual([['radio', 'Sesso', false], ['checkbox', 'Sport', true], ['scale', 'Voto', false]]);
    const pages = fake.server.requests.filter((r) => r.path.endsWith('/responses')).map((r) => [r.query.get('pageSize'), r.query.get('pageToken')]);
    expect(pages).toEqual([['5000', null], ['5000', 'page-2'], ['5000', 'page-4']]);
    const [sex, sport, vote] = survey.questions.map((q) => q.id);
    expect(survey.data!.rows.map((row) => [row.id, row.email, row.values])).toEqual([
      ['r1', 'a@x.it', { [sex]: 'F', [sport]: ['Calcio', 'Scherma'], [vote]: 5 }],
      ['r2', 'b@x.it', { [sport]: null }],
      ['r3', 'c@x.it', { [sex]: 'M', [vote]: 4 }],
      ['r4', undefined, {}],
      ['r5', undefined, { [vote]: 'tanto' }],
    ]);
    expect(survey.data!.columns.map((c) => c.key)).toEqual(['_submitted', '_email', sex, sport, vote]);
  });

  it('marks responses more than 60 s after the deadline late and excluded', async () => {
    const { formId, ids, entry } = existingForm(false);
    const id = await linkExistingForm(formId);
    const deadline = deadlineIn(-10);
    store().updateSurvey(id, { deadline: deadline.text });
    entry.responses = [
      fakeResponse('on-time', deadline.time + 59_000, { [ids[0]]: ['F'] }),
      fakeResponse('late', deadline.time + 61_000, { [ids[0]]: ['M'] }),
    ];
    expect(await syncResponses(id)).toBe(2);
    expect(surveyOf(id).data!.rows.map((row) => [row.id, row.late, row.excluded])).toEqual([['on-time', undefined, false], ['late', true, true]]);
  });

  it('keeps edited, excluded and manual rows across downloads, and deleted ones stay deleted', async () => {
    const { formId, ids, entry } = existingForm(false);
    entry.responses = [fakeResponse('r1', 1000, { [ids[0]]: ['F'] }), fakeResponse('r2', 2000, { [ids[0]]: ['M'] }), fakeResponse('r3', 3000, { [ids[0]]: ['F'] })];
    const id = await linkExistingForm(formId);
    const sex = surveyOf(id).questions[0].id;
    setResponseValue(id, 'r1', sex, 'M');
    setRowsExcluded(id, ['r2'], true);
    deleteRows(id, ['r3']);
    const manual = addManualRow(id);
    entry.responses.push(fakeResponse('r4', 4000, { [ids[0]]: ['F'] }));
    expect(await syncResponses(id)).toBe(1);
    const rows = surveyOf(id).data!.rows;
    expect(rows.map((row) => [row.id, row.values[sex], row.excluded])).toEqual([['r1', 'M', false], ['r2', 'M', true], ['r4', 'F', false], [manual, undefined, false]]);
    expect(surveyOf(id).data!.deleted).toEqual(['r3']);
  });

  it('merges into the survey as it is when the download ends: an edit made meanwhile survives', async () => {
    const { formId, ids, entry } = existingForm(false);
    entry.responses = [fakeResponse('r1', 1000, { [ids[0]]: ['F'] }), fakeResponse('r2', 2000, { [ids[0]]: ['M'] })];
    const id = await linkExistingForm(formId);
    const sex = surveyOf(id).questions[0].id;
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    let reached!: () => void;
    const atPage = new Promise<void>((resolve) => (reached = resolve));
    fake.intercept = async (request) => {
      if (!request.path.endsWith('/responses')) return undefined;
      reached();
      await held;
      return undefined;
    };
    const download = syncResponses(id);
    await atPage;
    setResponseValue(id, 'r1', sex, 'M');
    deleteRows(id, ['r2']);
    const manual = addManualRow(id);
    release();
    expect(await download).toBe(0);
    expect(surveyOf(id).data!.rows.map((row) => [row.id, row.values[sex]])).toEqual([['r1', 'M'], [manual, undefined]]);
  });

  it('stores nothing while the thesis is frozen, with a notice', async () => {
    const { formId, ids, entry } = existingForm(false);
    const id = await linkExistingForm(formId);
    entry.responses = [fakeResponse('r1', 1000, { [ids[0]]: ['F'] })];
    const before = surveyOf(id);
    useAppStore.setState({ project: { ...store().project!, frozen: { at: 1, salt: 's'.repeat(32), pinHash: 'h'.repeat(64) } } });
    expect(await syncResponses(id)).toBe(0);
    expect(surveyOf(id)).toBe(before);
    expect(store().toast?.text).toBe('La tesi è congelata: le nuove risposte non vengono importate.');
  });

  it.each<[string, (request: { path: string; query: URLSearchParams }) => unknown]>([
    ['a page token that comes back', (r) => (r.path.endsWith('/responses') ? { json: { responses: [fakeResponse('x', 1, {})], nextPageToken: 'same' } } : undefined)],
    ['a refused page', (r) => (r.query.get('pageToken') ? { status: 503, json: { error: { message: 'Unavailable' } } } : undefined)],
  ])('stores nothing after %s', async (_, intercept) => {
    const { formId, entry } = existingForm(false);
    const id = await linkExistingForm(formId);
    entry.responses = [fakeResponse('r1', 1000, {}), fakeResponse('r2', 2000, {})];
    fake.pageCap = 1;
    const before = surveyOf(id);
    fake.intercept = intercept as FormsFake['intercept'];
    await expect(syncResponses(id)).rejects.toThrow();
    expect(surveyOf(id)).toBe(before);
  });

  it('reads a form without items, settings or responses as empty', async () => {
    const formId = '1bareFormAbcdefghijklmnop';
    fake.forms.set(formId, { form: { formId }, responses: [] });
    const id = await linkExistingForm(formId);
    expect(surveyOf(id)).toMatchObject({ title: 'Indagine', questions: [], anonymous: true, data: { rows: [] } });
  });
});

describe('closing, reopening and the deadline check', () => {
  it('closes a survey whose deadline passed at the deadline, notifies, and reopens it', async () => {
    const { formId, ids, entry } = existingForm(false);
    const id = await linkExistingForm(formId);
    const deadline = deadlineIn(-30);
    store().updateSurvey(id, { deadline: deadline.text });
    entry.responses = [fakeResponse('r1', deadline.time - 1000, { [ids[0]]: ['F'] }), fakeResponse('r2', deadline.time + 120_000, {})];
    await checkSurveyDeadlines();
    expect(entry.publishState).toEqual({ isPublished: true, isAcceptingResponses: false });
    expect(surveyOf(id)).toMatchObject({ status: 'closed', resultsNotified: true, google: { closedAt: deadline.time } });
    expect(store().toast?.text).toBe('Indagine «Sondaggio sport» chiusa alla scadenza: 1 risposte arrivate in Scriptor.');

    await expect(reopenSurvey(id, deadlineIn(-1).text)).rejects.toThrow('La scadenza è già passata (o è troppo vicina).');
    await reopenSurvey(id, null);
    expect(entry.publishState).toEqual({ isPublished: true, isAcceptingResponses: true });
    const reopened = surveyOf(id);
    expect([reopened.status, reopened.deadline, reopened.resultsNotified, reopened.google?.closedAt]).toEqual(['open', null, false, undefined]);
  });

  it('refuses a past deadline for an open survey, so that the job never closes it back in time', async () => {
    const { formId } = existingForm(false);
    const id = await linkExistingForm(formId);
    expect(() => setSurveyDeadline(id, deadlineIn(-60).text)).toThrow('La scadenza è già passata (o è troppo vicina).');
    expect(surveyOf(id).deadline).toBeNull();
    const later = deadlineIn(60 * 24).text;
    setSurveyDeadline(id, later);
    expect(surveyOf(id).deadline).toBe(later);
  });

  it('closes by hand at the present time, also while frozen', async () => {
    const { formId } = existingForm(false);
    const id = await linkExistingForm(formId);
    const before = Date.now();
    useAppStore.setState({ project: { ...store().project!, frozen: { at: 1, salt: 's'.repeat(32), pinHash: 'h'.repeat(64) } } });
    expect(await closeSurvey(id, 'manual')).toBe(0);
    expect(surveyOf(id).status).toBe('closed');
    expect(surveyOf(id).google!.closedAt).toBeGreaterThanOrEqual(before);
  });

  it('goes on past a failing survey, logs it, and runs again next time', async () => {
    const good = existingForm(false);
    const goodId = await linkExistingForm(good.formId);
    const broken = newSurvey();
    store().addSurvey({ ...broken, status: 'open', deadline: deadlineIn(-5).text, google: { formId: '1goneFormAbcdefghijklmnop', responderUri: '', account: '', publishedAt: 1, questionMap: {} } });
    store().updateSurvey(goodId, { deadline: deadlineIn(-5).text });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await checkSurveyDeadlines();
    expect(logged).toHaveBeenCalledWith('scadenza indagine', expect.any(Error));
    expect([surveyOf(goodId).status, surveyOf(broken.id).status]).toEqual(['closed', 'open']);
    fake.forms.set('1goneFormAbcdefghijklmnop', { form: { formId: '1goneFormAbcdefghijklmnop' }, responses: [] });
    await checkSurveyDeadlines();
    expect(surveyOf(broken.id).status).toBe('closed');
  });

  it('runs as a thesis job 4 s after opening, then every 5 minutes, until stopped', async () => {
    const { formId } = existingForm(false);
    const id = await linkExistingForm(formId);
    store().updateSurvey(id, { deadline: deadlineIn(-5).text });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    try {
      const checks = () => fake.server.requests.filter((r) => r.path.endsWith(':setPublishSettings')).length;
      const stop = startSurveyDeadlineJob();
      vi.advanceTimersByTime(3_900);
      await vi.waitFor(() => expect(checks()).toBe(0));
      // The notice is the run's last step.
      const closedNotice = async () => {
        await vi.waitFor(() => expect(store().toast?.text).toMatch(/chiusa alla scadenza/));
        useAppStore.setState({ toast: null });
      };
      vi.advanceTimersByTime(100);
      await closedNotice();
      store().updateSurvey(id, { status: 'open' });
      vi.advanceTimersByTime(5 * 60_000);
      await closedNotice();
      stop();
      store().updateSurvey(id, { status: 'open' });
      vi.advanceTimersByTime(10 * 60_000);
      await new Promise((resolve) => globalThis.setImmediate(resolve));
      expect([surveyOf(id).status, checks()]).toEqual(['open', 2]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('does nothing without an account', async () => {
    const { formId } = existingForm(false);
    const id = await linkExistingForm(formId);
    store().updateSurvey(id, { deadline: deadlineIn(-5).text });
    useTestSettings({ googleRefreshToken: '' });
    await checkSurveyDeadlines();
    expect(surveyOf(id).status).toBe('open');
  });
});

describe('importResponsesCsv', () => {
  it('changes nothing for a foreign file and says so', async () => {
    const { formId, entry } = existingForm(false);
    entry.responses = [fakeResponse('r1', 1000, {})];
    const id = await linkExistingForm(formId);
    const before = surveyOf(id);
    expect(importResponsesCsv(id, 'Nome;Cognome\nAda;Lovelace\n')).toBe(0);
    expect(surveyOf(id)).toBe(before);
    expect(store().toast?.text).toBe('Nessuna riga riconosciuta nel file');
  });
});

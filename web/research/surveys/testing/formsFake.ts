// A loopback stand-in for Google Forms API v1 and Google's token endpoint: forms.create,
// batchUpdate (updateFormInfo, updateSettings, createItem, includeFormInResponse),
// setPublishSettings, get and responses.list with pageSize and pageToken. Tests point
// GOOGLE_ENDPOINTS.token and FORMS_ENDPOINTS.api at it.
import { startLoopbackServer, type FakeReply, type FakeRequest, type LoopbackServer } from '../../../language/testing/loopbackServer';
import type { Form, FormItem } from '../forms';
import type { FormResponse } from '../responses';

export const FAKE_ACCESS_TOKEN = 'fake-access-token';

export interface FakeForm {
  form: Form;
  responses: FormResponse[];
  publishState?: { isPublished?: boolean; isAcceptingResponses?: boolean };
}

export interface FormsFake {
  url: string;
  server: LoopbackServer;
  forms: Map<string, FakeForm>;
  /** The most responses one page holds, whatever the client asks for (the service may return fewer). */
  pageCap: number;
  /** Answers a request before the fake does, when it returns a reply. */
  intercept?: (request: FakeRequest) => FakeReply | Promise<FakeReply | undefined> | undefined;
  close(): Promise<void>;
}

const error = (status: number, message: string): FakeReply => ({ status, json: { error: { code: status, message, status: 'ERROR' } } });

let formCounter = 0;
let questionCounter = 0;

export const fakeFormId = () => `1fakeForm${String(++formCounter).padStart(16, '0')}`;

/** Gives an item the ids the service assigns: the item's and its questions'. */
export function withServerIds(item: FormItem): FormItem {
  const next = () => `q${(++questionCounter).toString(16).padStart(8, '0')}`;
  const copy = structuredClone(item);
  copy.itemId = next();
  if (copy.questionItem?.question) copy.questionItem.question.questionId = next();
  for (const row of copy.questionGroupItem?.questions ?? []) row.questionId = next();
  return copy;
}

interface BatchRequest {
  updateFormInfo?: { info: Form['info'] };
  updateSettings?: { settings: Form['settings'] };
  createItem?: { item: FormItem; location?: { index?: number } };
}

function batchUpdate(entry: FakeForm, body: { includeFormInResponse?: boolean; requests?: BatchRequest[] }): FakeReply {
  for (const request of body.requests ?? []) {
    if (request.updateFormInfo) entry.form.info = { ...entry.form.info, ...request.updateFormInfo.info };
    else if (request.updateSettings) entry.form.settings = { ...entry.form.settings, ...request.updateSettings.settings };
    else if (request.createItem) {
      const items = (entry.form.items ??= []);
      items.splice(request.createItem.location?.index ?? items.length, 0, withServerIds(request.createItem.item));
    } else return error(400, 'Invalid request');
  }
  return { json: { replies: [], ...(body.includeFormInResponse ? { form: entry.form } : {}) } };
}

function responsesPage(entry: FakeForm, query: URLSearchParams, cap: number): FakeReply {
  const size = Math.min(Number(query.get('pageSize') ?? 5000), cap);
  const token = query.get('pageToken');
  const start = token ? Number(token.replace(/^page-/, '')) : 0;
  if (!Number.isInteger(start)) return error(400, 'Invalid page token');
  const page = entry.responses.slice(start, start + size);
  const next = start + size < entry.responses.length ? { nextPageToken: `page-${start + size}` } : {};
  return { json: page.length ? { responses: page, ...next } : next };
}

export async function startFormsFake(): Promise<FormsFake> {
  const forms = new Map<string, FakeForm>();
  const fake = { forms, pageCap: 5000 } as FormsFake;
  const handle = async (request: FakeRequest): Promise<FakeReply> => {
    const intercepted = await fake.intercept?.(request);
    if (intercepted) return intercepted;
    if (request.path === '/token' && request.method === 'POST') return { json: { access_token: FAKE_ACCESS_TOKEN, expires_in: 3600, token_type: 'Bearer' } };
    if (request.headers.authorization !== `Bearer ${FAKE_ACCESS_TOKEN}`) return error(401, 'Request had invalid authentication credentials.');
    if (request.path === '/v1/forms' && request.method === 'POST') {
      const formId = fakeFormId();
      const info = request.json<{ info?: Form['info'] }>().info ?? {};
      forms.set(formId, { form: { formId, info, settings: {}, items: [], responderUri: `https://forms.example/d/e/${formId}/viewform` }, responses: [] });
      return { json: forms.get(formId)!.form };
    }
    const match = /^\/v1\/forms\/([^/:]+)(:batchUpdate|:setPublishSettings|\/responses)?$/.exec(decodeURIComponent(request.path));
    const entry = match && forms.get(match[1]);
    if (!match || !entry) return error(404, 'Requested entity was not found.');
    const action = match[2] ?? '';
    if (action === ':batchUpdate' && request.method === 'POST') return batchUpdate(entry, request.json());
    if (action === ':setPublishSettings' && request.method === 'POST') {
      entry.publishState = request.json<{ publishSettings: { publishState: FakeForm['publishState'] } }>().publishSettings.publishState;
      return { json: { formId: match[1], publishSettings: { publishState: entry.publishState } } };
    }
    if (action === '/responses' && request.method === 'GET') return responsesPage(entry, request.query, fake.pageCap);
    if (action === '' && request.method === 'GET') return { json: entry.form };
    return error(400, 'Unsupported request');
  };
  const server = await startLoopbackServer(handle);
  return Object.assign(fake, { url: server.url, server, close: () => server.close() });
}

/** A response as the service hands it out: answers keyed by question id, texts only. */
export function fakeResponse(id: string, time: number, answers: Record<string, string[]>, email?: string): FormResponse {
  const iso = new Date(time).toISOString();
  return {
    responseId: id,
    createTime: iso,
    lastSubmittedTime: iso,
    ...(email ? { respondentEmail: email } : {}),
    answers: Object.fromEntries(
      Object.entries(answers).map(([questionId, values]) => [questionId, { questionId, textAnswers: { answers: values.map((value) => ({ value })) } }]),
    ),
  };
}

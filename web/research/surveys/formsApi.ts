// Google Forms API v1 calls, through the linked account's authorised requests.
import { translate } from '../../i18n';
import { googleApi } from '../google/account';
import type { Survey } from '../../document/project';
import { formsApiBase, formViewUrl, oneLine, questionToFormItem, type Form } from './forms';
import type { FormResponse } from './responses';

/** Responses asked for per page: the most the service hands out at once. */
export const RESPONSES_PAGE_SIZE = 5000;

const formUrl = (formId: string, tail = '') => `${formsApiBase()}/${encodeURIComponent(formId)}${tail}`;

export function getForm(formId: string): Promise<Form> {
  return googleApi<Form>('GET', formUrl(formId));
}

/** Every response of the form, page after page; a page token seen before ends it with an error. */
export async function listResponses(formId: string): Promise<FormResponse[]> {
  const responses: FormResponse[] = [];
  const seen = new Set<string>();
  let token = '';
  for (;;) {
    const query = `?pageSize=${RESPONSES_PAGE_SIZE}${token ? `&pageToken=${encodeURIComponent(token)}` : ''}`;
    const page = await googleApi<{ responses?: FormResponse[]; nextPageToken?: string }>('GET', formUrl(formId, `/responses${query}`));
    responses.push(...(Array.isArray(page.responses) ? page.responses : []));
    token = typeof page.nextPageToken === 'string' ? page.nextPageToken : '';
    if (!token) return responses;
    if (seen.has(token)) throw new Error(translate('Google Forms ha restituito due volte la stessa pagina di risposte: nulla è stato importato, riprova più tardi.'));
    seen.add(token);
  }
}

export async function setAcceptingResponses(formId: string, accepting: boolean): Promise<void> {
  await googleApi('POST', formUrl(formId, ':setPublishSettings'), {
    publishSettings: { publishState: { isPublished: true, isAcceptingResponses: accepting } },
    updateMask: 'publishState',
  });
}

const cleanTitle = (title: string) => oneLine(title) || 'Indagine';

/** A new form in the account holding the survey's questions, published and taking responses. */
export async function createPublishedForm(survey: Survey): Promise<{ form: Form; responderUri: string }> {
  const title = cleanTitle(survey.title);
  const created = await googleApi<Form>('POST', formsApiBase(), { info: { title, documentTitle: title } });
  const formId = created.formId;
  if (typeof formId !== 'string' || !formId) throw new Error(translate('Google Forms non ha restituito l’identificativo del modulo creato.'));
  const description = survey.description.trim();
  const requests = [
    ...(description ? [{ updateFormInfo: { info: { description }, updateMask: 'description' } }] : []),
    {
      updateSettings: {
        settings: { emailCollectionType: survey.anonymous ? 'DO_NOT_COLLECT' : 'VERIFIED' },
        updateMask: 'emailCollectionType',
      },
    },
    ...survey.questions.map((question, index) => ({ createItem: { item: questionToFormItem(question), location: { index } } })),
  ];
  const batch = await googleApi<{ form?: Form }>('POST', formUrl(formId, ':batchUpdate'), { includeFormInResponse: true, requests });
  const updated = batch.form ?? (await getForm(formId));
  await setAcceptingResponses(formId, true);
  const fresh = await getForm(formId);
  return {
    form: { ...updated, formId },
    responderUri: fresh.responderUri || updated.responderUri || formViewUrl(formId),
  };
}

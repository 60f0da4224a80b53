// Survey figures, as ratios measured in one run:
// - buildSurveyReport over 5,000 generated responses × 30 questions beside one plain pass of
//   valueList over the same cells;
// - syncResponses of 20,000 responses in 4 pages from the loopback Forms fake beside fetching
//   the same 4 pages raw.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/surveys-bench.ts'))"
import type { Survey, SurveyColumn, SurveyResponse } from '../web/document/project';
import { createProject } from '../web/document/newProject';
import { useAppSettings, DEFAULT_APP_SETTINGS } from '../web/document/settings';
import { useAppStore } from '../web/document/store';
import { GOOGLE_ENDPOINTS } from '../web/research/google/account';
import { buildSurveyReport, newSurveyReport } from '../web/research/surveyReport/report';
import { valueList } from '../web/research/surveyReport/statistics';
import { FORMS_ENDPOINTS } from '../web/research/surveys/forms';
import { newSurvey } from '../web/research/surveys/model';
import { fakeResponse, startFormsFake, withServerIds, FAKE_ACCESS_TOKEN } from '../web/research/surveys/testing/formsFake';
import { linkExistingForm, syncResponses } from '../web/research/surveys/ui/surveyActions';

const RUNS = 5;

async function median(work: () => unknown): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    await work();
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[Math.floor(RUNS / 2)];
}

/* ---------- The report engine ---------- */

const KINDS: SurveyColumn['kind'][] = ['choice', 'multi', 'number', 'text'];
const OPTIONS = ['Per niente', 'Poco', 'Abbastanza', 'Molto', 'Moltissimo'];
const WORDS = ['biblioteca', 'studio', 'mattina', 'sera', 'gruppo', 'esame', 'lezione', 'appunti', 'tranquilla', 'casa'];

function generatedSurvey(rowCount: number, questionCount: number): Survey {
  const columns: SurveyColumn[] = Array.from({ length: questionCount }, (_, i) => {
    const kind = KINDS[i % KINDS.length];
    const column: SurveyColumn = { key: `q${i}`, label: `Domanda ${i + 1}`, kind, questionId: `q${i}` };
    if (kind === 'choice' || kind === 'multi') Object.assign(column, { options: OPTIONS, other: true });
    if (kind === 'number' && i % 8 === 2) Object.assign(column, { min: 1, max: 5 });
    return column;
  });
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
  const rows: SurveyResponse[] = Array.from({ length: rowCount }, (_, r) => ({
    id: `r${r}`,
    submittedAt: Date.UTC(2026, 2, 1) + r * 60_000,
    excluded: false,
    values: Object.fromEntries(
      columns.map((column) => {
        const pick = () => OPTIONS[Math.floor(next() * OPTIONS.length)];
        if (column.kind === 'choice') return [column.key, next() < 0.05 ? 'altro testo' : pick()];
        if (column.kind === 'multi') return [column.key, [pick(), pick()]];
        if (column.kind === 'number') return [column.key, column.min ? 1 + Math.floor(next() * 5) : Math.round(next() * 1000) / 10];
        return [column.key, Array.from({ length: 6 }, () => WORDS[Math.floor(next() * WORDS.length)]).join(' ')];
      }),
    ),
  }));
  const survey: Survey = { ...newSurvey(1), data: { columns, rows, fetchedAt: 1 } };
  let id = 0;
  return { ...survey, reports: [newSurveyReport(survey, () => `id${id++}`)] };
}

const survey = generatedSurvey(5000, 30);
const plainPass = await median(() => {
  let cells = 0;
  for (const row of survey.data!.rows) for (const column of survey.data!.columns) cells += valueList(row.values[column.key]).length;
  return cells;
});
const report = await median(() => buildSurveyReport(survey, survey.reports[0], 'it', 'times'));

/* ---------- Downloads ---------- */

const fake = await startFormsFake();
GOOGLE_ENDPOINTS.token = `${fake.url}/token`;
FORMS_ENDPOINTS.api = fake.url;
// The shell's HTTP proxy, carried out by Node's fetch, as the desktop does it.
(globalThis as { window?: unknown }).window = {
  fetch: globalThis.fetch,
  __SCRIPTOR__: {
    invoke: async (_name: string, args: { method?: string; url: string; headers?: [string, string][]; body?: string }) => {
      const response = await fetch(args.url, { method: args.method ?? 'GET', headers: args.headers, body: args.body });
      return { status: response.status, body: await response.text(), location: null };
    },
    listen: async () => () => undefined,
  },
};
useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, googleRefreshToken: 'refresh', googleClientId: 'client' }, loaded: true });

const items = [
  { title: 'Anno', questionItem: { question: { choiceQuestion: { type: 'RADIO', options: [{ value: 'Primo' }, { value: 'Secondo' }] } } } },
  { title: 'Sport', questionItem: { question: { choiceQuestion: { type: 'CHECKBOX', options: [{ value: 'Calcio' }, { isOther: true }] } } } },
  { title: 'Voto', questionItem: { question: { scaleQuestion: { low: 1, high: 5 } } } },
  { title: 'Note', questionItem: { question: { textQuestion: { paragraph: true } } } },
].map(withServerIds);
const ids = items.map((item) => item.questionItem!.question!.questionId!);
const formId = '1benchFormAbcdefghijklmn';
const responses = Array.from({ length: 20_000 }, (_, i) =>
  fakeResponse(`r${i}`, Date.UTC(2026, 2, 1) + i * 1000, { [ids[0]]: [i % 2 ? 'Primo' : 'Secondo'], [ids[1]]: ['Calcio', 'Scherma'], [ids[2]]: [String((i % 5) + 1)], [ids[3]]: ['Studio in biblioteca'] }),
);
fake.forms.set(formId, { form: { formId, info: { title: 'Bench' }, items }, responses });
fake.pageCap = 5000;
useAppStore.getState().load({ ...createProject(), surveys: [] }, null);
const surveyId = await linkExistingForm(formId);

const rawPages = await median(async () => {
  let token = '';
  do {
    const answer = await fetch(`${fake.url}/v1/forms/${formId}/responses?pageSize=5000${token ? `&pageToken=${token}` : ''}`, { headers: { Authorization: `Bearer ${FAKE_ACCESS_TOKEN}` } });
    token = ((await answer.json()) as { nextPageToken?: string }).nextPageToken ?? '';
  } while (token);
});
const sync = await median(() => syncResponses(surveyId));
await fake.close();

const stored = useAppStore.getState().project!.surveys.find((s) => s.id === surveyId)!.data!.rows.length;
console.log(`buildSurveyReport, 5,000 × 30: ${(report / plainPass).toFixed(1)}× one plain pass of valueList (aim ≤ 10×; ${report.toFixed(0)} ms, aim ≤ 200 ms)`);
console.log(`syncResponses, 20,000 in 4 pages (${stored} stored): ${(sync / rawPages).toFixed(2)}× fetching the pages raw (aim ≤ 2×)`);

// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Survey, SurveyResponse } from '../../document/project';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { newSurveyReport } from '../surveyReport/report';
import { newQuestion, newSurvey, surveyColumns } from './model';
import { SurveysDialog } from './SurveysDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const store = () => useAppStore.getState();
let container: HTMLDivElement;
let root: ReturnType<typeof createRoot>;

function published(rowCount: number): Survey {
  const survey = newSurvey(1);
  survey.title = 'Abitudini';
  survey.questions = [{ ...newQuestion('short', 'Ore'), id: 'ore' }, { ...newQuestion('radio', 'Anno'), id: 'anno', options: ['Primo', 'Secondo'] }];
  survey.questions[0].type = 'scale';
  const rows: SurveyResponse[] = Array.from({ length: rowCount }, (_, i) => ({ id: `r${i}`, submittedAt: i * 1000, values: { ore: (i % 10) + 1, anno: i % 2 ? 'Primo' : 'Secondo' }, excluded: false }));
  const data = { columns: surveyColumns(survey.questions, true), rows, fetchedAt: 5 };
  return {
    ...survey,
    status: 'closed',
    google: { formId: '1formAbcdefghijklmnopqrstuv', responderUri: 'https://forms.example/r', account: 'ada@example.org', publishedAt: 1, questionMap: {}, closedAt: 9 },
    data,
    reports: [newSurveyReport({ ...survey, data }, () => Math.random().toString(36).slice(2))],
  };
}

function open(surveys: Survey[], openSurveyId: string | null) {
  store().load({ ...createProject(), surveys }, null);
  useAppStore.setState({ openSurveyId, dialog: 'surveys' });
  act(() => root.render(<SurveysDialog />));
}

const text = () => document.body.textContent ?? '';
const button = (label: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;
const click = (label: string) => act(() => button(label).click());

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

describe('the surveys dialog', () => {
  it('opened for a survey shows its report tab, even when closed, with a preview', () => {
    open([published(3)], null);
    expect(document.querySelector('[role="tab"][aria-selected="true"]')?.textContent).toBe('Risultati');
    act(() => root.unmount());
    root = createRoot(container);
    const survey = published(3);
    open([survey], survey.id);
    expect(document.querySelector('[role="tab"][aria-selected="true"]')?.textContent).toBe('Report nella tesi');
    expect(document.querySelectorAll('.survey-report-chart svg').length).toBeGreaterThan(0);
  });

  it('keeps a published survey read-only in the design tab but lets it be deleted', () => {
    const survey = published(1);
    open([survey], null);
    click('Modulo');
    expect(text()).toContain('Il modulo è già pubblicato');
    expect([...document.querySelectorAll('.survey-design input')].every((input) => (input as HTMLInputElement).disabled)).toBe(true);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    click('Elimina indagine');
    expect(store().project!.surveys).toEqual([]);
    expect(text()).toContain('Nessuna indagine selezionata.');
  });

  it('pages 450 rows by 200, sorts a number column numerically, and stays on a page that exists after deletions', () => {
    open([published(450)], null);
    const range = () => document.querySelector('.survey-pager span')!.textContent;
    expect(range()).toBe('1–200 / 450');
    click('›');
    expect(range()).toBe('201–400 / 450');
    click('›');
    expect(range()).toBe('401–450 / 450');
    expect(button('›').disabled).toBe(true);

    const survey = store().project!.surveys[0];
    act(() => store().updateSurvey(survey.id, (s) => ({ ...s, data: { ...s.data!, rows: s.data!.rows.slice(0, 300) } })));
    expect(range()).toBe('201–300 / 300');

    act(() => [...document.querySelectorAll('th')].find((th) => th.textContent === 'Ore')!.click());
    const firstValues = () => [...document.querySelectorAll('.survey-table tbody tr')].slice(0, 1).map((tr) => tr.children[2].textContent);
    expect(range()).toBe('1–200 / 300');
    expect(firstValues()).toEqual(['1']);
    act(() => [...document.querySelectorAll('th')].find((th) => th.textContent?.startsWith('Ore'))!.click());
    expect(firstValues()).toEqual(['10']);
  });

  it('turns three pasted lines into three options and a radio into a grid that keeps them', () => {
    const draft = newSurvey(1);
    open([draft], null);
    const option = document.querySelector('.survey-option input') as HTMLInputElement;
    const paste = new Event('paste', { bubbles: true }) as Event & { clipboardData: unknown };
    paste.clipboardData = { getData: () => 'Uno\nDue\nTre' };
    act(() => option.dispatchEvent(paste));
    expect(store().project!.surveys[0].questions[0].options).toEqual(['Uno', 'Due', 'Tre', 'Opzione 2', 'Opzione 3']);
    const type = document.querySelector('.survey-question-head select') as HTMLSelectElement;
    act(() => {
      const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')!.set!;
      setter.call(type, 'grid');
      type.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(store().project!.surveys[0].questions[0]).toMatchObject({ type: 'grid', options: ['Uno', 'Due', 'Tre', 'Opzione 2', 'Opzione 3'], rows: ['Riga 1', 'Riga 2'] });
  });
});

// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Survey } from '../../document/project';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { getActiveEditor } from '../activeEditor';
import { ChapterEditor } from '../ChapterEditor';
import { newSurvey } from '../../research/surveys/model';
import { withResponseValue } from '../../research/surveys/responses';
import { DEFAULT_REPORT_STYLE } from '../../research/surveyReport/report';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
Element.prototype.scrollTo ??= () => {};

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const store = () => useAppStore.getState();

function survey(): Survey {
  return {
    ...newSurvey(1),
    id: 'sv',
    title: 'Abitudini',
    data: {
      columns: [{ key: 'year', label: 'Anno', kind: 'choice', questionId: 'year', options: ['Primo', 'Secondo'] }],
      rows: [
        { id: 'r1', submittedAt: 1, values: { year: 'Primo' }, excluded: false },
        { id: 'r2', submittedAt: 2, values: { year: 'Primo' }, excluded: false },
      ],
      fetchedAt: 1,
    },
    reports: [{ id: 'rep', title: '', blocks: [{ id: 'b', key: 'year', chart: 'hbar', stats: false }], style: { ...DEFAULT_REPORT_STYLE }, filters: [] }],
  };
}

const titles = () => Array.from(container.querySelectorAll('.survey-report-chart title')).map((title) => title.textContent);
const bar = () => container.querySelector('.survey-report-bar')?.textContent;
const notice = () => container.querySelector('.survey-report-missing')?.textContent;

describe('the survey report in the editor', () => {
  afterEach(() => act(() => root.render(null)));

  it('is inserted at the cursor, redraws when a response changes, and says when its survey is gone', async () => {
    const project = createProject();
    project.surveys = [survey()];
    store().load(project, null);
    act(() => root.render(<ChapterEditor />));
    act(() => {
      getActiveEditor()!.commands.insertSurveyReport({ surveyId: 'sv', reportId: 'rep' });
    });
    await vi.waitFor(() => expect(bar()).toContain('Report dell’indagine «Abitudini»'));
    expect(titles()).toEqual(['Primo: 2', 'Secondo: 0']);

    act(() => store().updateSurvey('sv', (s) => withResponseValue(s, 'r2', 'year', 'Secondo')));
    await vi.waitFor(() => expect(titles()).toEqual(['Primo: 1', 'Secondo: 1']));

    act(() => store().updateSurvey('sv', (s) => ({ ...s, reports: [{ ...s.reports[0], filters: [{ key: 'year', values: ['Terzo'] }] }] })));
    await vi.waitFor(() => expect(notice()).toBe('Nessuna risposta ancora: il report si riempirà quando arriveranno i risultati.'));

    act(() => store().removeSurvey('sv'));
    await vi.waitFor(() => expect(notice()).toBe('Indagine non trovata: è stata eliminata?'));
    const saved = JSON.stringify(getActiveEditor()!.getJSON());
    expect(saved).toContain('"surveyId":"sv"');
  });
});

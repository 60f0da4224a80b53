import { describe, expect, it } from 'vitest';
import type { SurveyColumn, SurveyResponse } from '../../document/project';
import { newQuestion, newSurvey } from './model';
import { clampPage, distinctValues, pageRangeText, parseCellInput, visibleRows, withPastedLines, withQuestionType, type ResultsView } from './resultsTable';
import { REPORT_PRESETS, withPreset } from '../surveyReport/presets';
import { newSurveyReport } from '../surveyReport/report';

const COLUMNS: SurveyColumn[] = [
  { key: '_submitted', label: 'Data e ora', kind: 'meta', questionId: '' },
  { key: 'n', label: 'Ore', kind: 'number', questionId: 'n' },
  { key: 'c', label: 'Città', kind: 'choice', questionId: 'c', options: ['Roma', 'Bari'] },
];
const row = (id: string, at: number, values: SurveyResponse['values'], excluded = false): SurveyResponse => ({ id, submittedAt: at, values, excluded });
const ROWS = [row('a', 3, { n: 10, c: 'Roma' }), row('b', 1, { n: 9, c: 'Bari' }), row('c', 2, { n: '10,5', c: 'roma' }, true), row('d', 4, { n: null, c: 'Bari' })];
const VIEW: ResultsView = { search: '', filterKey: '', filterValue: '', showExcluded: true, sort: null };
const ids = (rows: SurveyResponse[]) => rows.map((r) => r.id);

describe('the results view', () => {
  it.each<[string, Partial<ResultsView>, string[]]>([
    ['as stored', {}, ['a', 'b', 'c', 'd']],
    ['numbers sorted numerically: 9 before 10', { sort: { key: 'n', direction: 1 } }, ['d', 'b', 'a', 'c']],
    ['times descending', { sort: { key: '_submitted', direction: -1 } }, ['d', 'a', 'c', 'b']],
    ['search in any column, any case', { search: 'ROMA' }, ['a', 'c']],
    ['a column filter', { filterKey: 'c', filterValue: 'Bari' }, ['b', 'd']],
    ['without excluded rows', { showExcluded: false }, ['a', 'b', 'd']],
  ])('%s', (_, patch, expected) => {
    expect(ids(visibleRows(ROWS, COLUMNS, { ...VIEW, ...patch }))).toEqual(expected);
  });

  it('pages 450 rows by 200 and never stays past the end', () => {
    expect([0, 1, 2].map((page) => pageRangeText(page, 450))).toEqual(['1–200 / 450', '201–400 / 450', '401–450 / 450']);
    expect([clampPage(2, 400), clampPage(5, 0), clampPage(-1, 10)]).toEqual([1, 0, 0]);
  });

  it('reads typed cells by column kind and lists distinct values', () => {
    const multi = { ...COLUMNS[2], kind: 'multi' as const };
    expect([parseCellInput(' ', COLUMNS[1]), parseCellInput('2,5', COLUMNS[1]), parseCellInput('circa 3', COLUMNS[1]), parseCellInput(' a ;; b ', multi)])
      .toEqual([null, 2.5, 'circa 3', ['a', 'b']]);
    expect(distinctValues(ROWS, 'c')).toEqual(['Bari', 'Roma', 'roma']);
  });
});

describe('question editing', () => {
  it('keeps options as grid columns and takes default rows when a radio becomes a grid', () => {
    const radio = { ...newQuestion('radio', 'Q'), options: ['Sì', 'No'] };
    expect(withQuestionType(radio, 'grid')).toMatchObject({ type: 'grid', options: ['Sì', 'No'], rows: ['Riga 1', 'Riga 2'] });
    expect(withQuestionType(radio, 'short').options).toEqual([]);
    expect(withQuestionType(newQuestion('short'), 'scale')).toMatchObject({ lowLabel: 'Per niente', highLabel: 'Moltissimo' });
  });

  it('puts three pasted lines in place of the entry', () => {
    expect(withPastedLines(['A', '', 'Z'], 1, ' uno \r\n\ndue\ntre\n')).toEqual(['A', 'uno', 'due', 'tre', 'Z']);
  });
});

describe('report presets', () => {
  it('overlay the style and set the chart of every block but the text ones', () => {
    const survey = { ...newSurvey(1), data: { columns: [...COLUMNS, { key: 't', label: 'Note', kind: 'text' as const, questionId: 't' }], rows: [], fetchedAt: 1 } };
    const report = { ...newSurveyReport(survey, () => 'x'), style: { ...newSurveyReport(survey, () => 'x').style, customColor: '#123456' } };
    const vivid = withPreset({ ...report, blocks: report.blocks.map((b) => ({ ...b, chart: 'table' })) }, REPORT_PRESETS[3], survey);
    expect(vivid.style).toMatchObject({ palette: 'vivid', layout: 'two', values: 'pct', font: 'sans', frame: true, customColor: '#123456' });
    expect(vivid.blocks.map((b) => [b.key, b.chart])).toEqual([['n', 'donut'], ['c', 'donut'], ['t', 'table']]);
    expect(withPreset(vivid, REPORT_PRESETS[0], survey).blocks.map((b) => b.chart)).toEqual(['auto', 'auto', 'auto']);
  });
});

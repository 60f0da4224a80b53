// The results table as the dialog shows it: which rows a search and a filter keep, their order,
// the page, and a typed cell read back as a value.
import type { SurveyColumn, SurveyQuestion, SurveyQuestionType, SurveyResponse, SurveyValue } from '../../document/project';
import { cellValue, parseNumber, valueList, valueText } from '../surveyReport/statistics';
import { CHOICE_TYPES, isGrid, newQuestion } from './model';

export const RESULTS_PAGE_SIZE = 200;

export interface ResultsView {
  search: string;
  filterKey: string;
  filterValue: string;
  showExcluded: boolean;
  sort: { key: string; direction: 1 | -1 } | null;
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

function compareCells(column: SurveyColumn, a: SurveyResponse, b: SurveyResponse): number {
  if (column.key === '_submitted') return a.submittedAt - b.submittedAt;
  const x = cellValue(a, column);
  const y = cellValue(b, column);
  if (typeof x === 'number' && typeof y === 'number') return x - y;
  return collator.compare(valueText(x), valueText(y));
}

/** The rows the view keeps, in its order. */
export function visibleRows(rows: SurveyResponse[], columns: SurveyColumn[], view: ResultsView): SurveyResponse[] {
  const needle = view.search.trim().toLowerCase();
  const kept = rows.filter((row) => {
    if (!view.showExcluded && row.excluded) return false;
    if (view.filterKey && view.filterValue && !valueList(row.values[view.filterKey]).includes(view.filterValue)) return false;
    return !needle || columns.some((column) => valueText(cellValue(row, column)).toLowerCase().includes(needle));
  });
  const sortColumn = view.sort && columns.find((column) => column.key === view.sort!.key);
  if (!sortColumn || !view.sort) return kept;
  const direction = view.sort.direction;
  return [...kept].sort((a, b) => direction * compareCells(sortColumn, a, b));
}

/** The page to show: never past the last one, so that deletions never leave an empty page. */
export function clampPage(page: number, rowCount: number): number {
  const last = Math.max(0, Math.ceil(rowCount / RESULTS_PAGE_SIZE) - 1);
  return Math.min(Math.max(0, page), last);
}

/** "1–200 / 450" */
export function pageRangeText(page: number, rowCount: number): string {
  if (rowCount === 0) return '0 / 0';
  const first = page * RESULTS_PAGE_SIZE + 1;
  return `${first}–${Math.min(rowCount, first + RESULTS_PAGE_SIZE - 1)} / ${rowCount}`;
}

/** A typed cell as a value of its column. */
export function parseCellInput(text: string, column: SurveyColumn): SurveyValue {
  if (text.trim() === '') return null;
  if (column.kind === 'multi') return text.split(';').map((part) => part.trim()).filter((part) => part !== '');
  if (column.kind === 'number') return parseNumber(text) ?? text;
  return text;
}

/** The distinct values of a column, sorted, for the column filter. */
export function distinctValues(rows: SurveyResponse[], key: string): string[] {
  return [...new Set(rows.flatMap((row) => valueList(row.values[key])))].sort(collator.compare);
}

/* ---------- Question editing ---------- */

const usesOptions = (type: SurveyQuestionType) => CHOICE_TYPES.includes(type) || isGrid(type);

/** The question as another type: what it has that the new type uses stays, the rest are the type's defaults. */
export function withQuestionType(question: SurveyQuestion, type: SurveyQuestionType): SurveyQuestion {
  const defaults = newQuestion(type);
  return {
    ...question,
    type,
    options: usesOptions(type) && question.options.length ? question.options : defaults.options,
    rows: question.rows.length ? question.rows : defaults.rows,
    lowLabel: question.lowLabel || defaults.lowLabel,
    highLabel: question.highLabel || defaults.highLabel,
  };
}

/** Lines pasted into one entry of a list take its place, trimmed, blank ones dropped. */
export function withPastedLines(entries: string[], index: number, text: string): string[] {
  const lines = text.split(/\r\n|\r|\n/).map((line) => line.trim()).filter(Boolean);
  return [...entries.slice(0, index), ...lines, ...entries.slice(index + 1)];
}

// The chart report of a survey as the thesis prints it: an introduction and one item per
// question. The chart engine is not part of the build yet, so no survey has a report to print.
import type { ReportStyle, Survey, SurveyReport } from '../../document/project';

export type ReportLayout = 'full' | 'two' | 'compact';

export interface ReportItem {
  blockId: string;
  title: string;
  caption: string;
  svg?: string;
  stats?: string;
  note?: string;
  quotes?: string[];
}

export interface ReportModel {
  title: string;
  intro: string;
  items: ReportItem[];
  layout: ReportLayout;
  frame: boolean;
  font: string;
  /** No response passes the report's filters. */
  empty: boolean;
}

export type SurveyReportBuilder = (survey: Survey, report: SurveyReport, lang: string, fontId: string) => ReportModel | null;

export const buildSurveyReport: SurveyReportBuilder = () => null;

export const DEFAULT_REPORT_STYLE: ReportStyle = {
  palette: 'scriptor',
  customColor: '#2a78d6',
  layout: 'full',
  font: 'thesis',
  values: 'both',
  sort: 'original',
  intro: true,
  frame: false,
};

const UNCHARTED_KINDS = new Set(['meta', 'date', 'time']);

/** A report with one automatic chart per data column, the default style and no filters. */
export function newSurveyReport(survey: Survey, idFactory: () => string, title?: string): SurveyReport {
  const columns = (survey.data?.columns ?? []).filter((column) => !UNCHARTED_KINDS.has(column.kind));
  return {
    id: idFactory(),
    title: title ?? survey.title,
    blocks: columns.map((column) => ({ id: idFactory(), key: column.key, chart: 'auto', stats: column.kind === 'number' })),
    style: { ...DEFAULT_REPORT_STYLE },
    filters: [],
  };
}

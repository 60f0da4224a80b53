// The chart report of a survey as the thesis prints it: an introduction and one item per
// question. The chart engine is not part of the build yet, so no survey has a report to print.
import type { Survey, SurveyReport } from '../../document/project';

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

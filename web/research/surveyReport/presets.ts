// Quick layouts of a report: a style and, for some, one chart for every block that is not text.
import { i18nMark } from '../../i18n';
import type { ReportStyle, Survey, SurveyReport } from '../../document/project';
import { DEFAULT_REPORT_STYLE } from './report';

export interface ReportPreset {
  id: string;
  label: string;
  style: Partial<ReportStyle>;
  chart?: string;
}

export const REPORT_PRESETS: readonly ReportPreset[] = [
  { id: 'classic', label: i18nMark('Accademico'), style: { palette: 'scriptor', layout: 'full', values: 'both', font: 'thesis', frame: false, intro: true } },
  { id: 'compact', label: i18nMark('Essenziale'), style: { palette: 'blue', layout: 'compact', values: 'pct', font: 'sans', frame: false }, chart: 'hbar' },
  { id: 'print', label: i18nMark('Stampa in bianco e nero'), style: { palette: 'gray', layout: 'two', values: 'both', frame: true } },
  { id: 'vivid', label: i18nMark('Presentazione'), style: { palette: 'vivid', layout: 'two', values: 'pct', font: 'sans', frame: true }, chart: 'donut' },
];

export function withPreset(report: SurveyReport, preset: ReportPreset, survey: Survey): SurveyReport {
  const kindOf = (key: string) => survey.data?.columns.find((column) => column.key === key)?.kind;
  return {
    ...report,
    style: { ...DEFAULT_REPORT_STYLE, ...report.style, ...preset.style },
    blocks: report.blocks.map((block) => {
      if (!preset.chart) return { ...block, chart: 'auto' };
      return kindOf(block.key) === 'text' ? block : { ...block, chart: preset.chart };
    }),
  };
}

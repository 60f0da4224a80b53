// The page of the printed statistics report: A4, running header and page numbers.
import type { Project } from '../../document/project';
import { translate } from '../../i18n';
import { cssString } from '../../export/print/pageCss';

export function reportCss(project: Project): string {
  const left = `Scriptor · ${translate('Statistiche di scrittura')}`;
  const right = project.meta.title.trim() || translate('Tesi');
  return `@page {
  size: A4;
  margin: 18mm 16mm;
  @top-left { content: ${cssString(left)}; font-size: 8pt; color: #6b7280; }
  @top-right { content: ${cssString(right)}; font-size: 8pt; color: #6b7280; }
  @bottom-center { content: counter(page) " / " counter(pages); font-size: 8pt; color: #6b7280; }
}
body { font-family: "Liberation Sans", "DejaVu Sans", sans-serif; font-size: 10pt; color: #1f2937; }
.report-cover { margin-bottom: 8mm; }
.report-kicker { text-transform: uppercase; letter-spacing: 0.08em; font-size: 8pt; color: #2f5da8; }
.report-cover h1 { font-size: 20pt; margin: 2mm 0; }
.report-cover p { margin: 1mm 0; color: #4b5563; }
.report-cards { display: grid; grid-template-columns: repeat(4, 1fr); gap: 3mm; margin: 4mm 0; }
.report-card { border: 0.3mm solid #d1d5db; border-radius: 2mm; padding: 2.5mm; break-inside: avoid; }
.report-card .label { font-size: 7.5pt; color: #6b7280; }
.report-card .value { font-size: 14pt; font-weight: bold; }
.report-card .note { font-size: 7.5pt; color: #6b7280; }
h2 { font-size: 13pt; margin: 6mm 0 2mm; }
table { border-collapse: collapse; width: 100%; margin: 2mm 0; }
th, td { border-bottom: 0.2mm solid #e5e7eb; padding: 1mm 2mm; text-align: left; }
.chart-card { margin: 4mm 0; break-inside: avoid; page-break-inside: avoid; }
.chart-card figcaption strong { display: block; }
.chart-subtitle { color: #6b7280; font-size: 8.5pt; }
.chart-card svg { width: 100%; height: auto; }
.chart-empty { color: #6b7280; font-style: italic; }
.heat-legend { font-size: 7.5pt; color: #6b7280; }
.heat-swatch { display: inline-block; width: 3mm; height: 3mm; margin: 0 0.5mm; vertical-align: middle; }
.report-data { break-before: page; page-break-before: always; }
`;
}

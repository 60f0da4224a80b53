// The chart report of a survey as the thesis prints it: an introduction and one item per
// question, built from the responses that pass the report's filters, in the document language.
import { bytesToBase64 } from '../../document/base64';
import { fontById } from '../../document/fonts';
import type { ReportBlock, ReportFilter, ReportStyle, Survey, SurveyColumn, SurveyReport, SurveyResponse } from '../../document/project';
import { columnChart, hbarChart, pieChart, stackedChart, tableChart, type ChartStyle } from './charts';
import { reportLabel } from './labels';
import {
  columnNumbers, countCategories, crossTab, formatCount, formatNumber, frequentWords, hasRange, histogramBins, looksOrdinal,
  numberStats, pickQuotes, statsText, valueList, type Category,
} from './statistics';

export type ReportLayout = 'full' | 'two' | 'compact';

/** The width of a report's figures, in per cent of the text width. */
export const REPORT_LAYOUT_WIDTHS: Record<ReportLayout, number> = { full: 100, two: 75, compact: 55 };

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

export const SANS_STACK = 'Inter, Helvetica, Arial, sans-serif';

export function svgDataUrl(svg: string): string {
  return `data:image/svg+xml;base64,${bytesToBase64(new TextEncoder().encode(svg))}`;
}

/* ---------- Which rows ---------- */

function matchesFilter(row: SurveyResponse, filter: ReportFilter, column: SurveyColumn | undefined): boolean {
  if (filter.values.length === 0) return true;
  const values = valueList(row.values[filter.key]);
  if (values.length === 0) return filter.values.includes('');
  const options = column?.options ?? [];
  return values.some((value) => filter.values.includes(value) || (column?.other === true && !options.includes(value) && filter.values.includes('__other')));
}

export function reportRows(survey: Survey, report: SurveyReport): SurveyResponse[] {
  const columns = survey.data?.columns ?? [];
  const filters = Array.isArray(report.filters) ? report.filters : [];
  return (survey.data?.rows ?? []).filter(
    (row) => !row.excluded && filters.every((filter) => matchesFilter(row, filter, columns.find((column) => column.key === filter.key))),
  );
}

/* ---------- The introduction ---------- */

function longDate(time: number, lang: string): string {
  try {
    return new Intl.DateTimeFormat(lang, { day: 'numeric', month: 'long', year: 'numeric' }).format(new Date(time));
  } catch {
    return new Date(time).toISOString().slice(0, 10);
  }
}

function introText(survey: Survey, report: SurveyReport, rows: SurveyResponse[], lang: string): string {
  const label = (key: Parameters<typeof reportLabel>[1]) => reportLabel(lang, key);
  const times = rows.map((row) => row.submittedAt).filter(Number.isFinite);
  const range = times.length
    ? ` ${label('from')} ${longDate(Math.min(...times), lang)} ${label('to')} ${longDate(Math.max(...times), lang)}`.replace(/\s+/g, ' ')
    : '';
  const count = `${formatCount(rows.length, lang)} ${rows.length === 1 ? label('response') : label('responses')}`;
  return (
    `${label('survey')} «${report.title || survey.title}»: ${count}` +
    (range ? ` ${label('collected')}${range}` : '') +
    (survey.anonymous ? ` (${label('anonymous')})` : '') +
    ((report.filters ?? []).some((filter) => filter.values.length > 0) ? ` — ${label('filtered')}` : '') +
    '.'
  );
}

/* ---------- Items ---------- */

interface ItemContext {
  survey: Survey;
  report: SurveyReport;
  rows: SurveyResponse[];
  style: ChartStyle;
  sort: ReportStyle['sort'];
  otherLabel: string;
  lang: string;
  /** Grid questions already drawn as one chart. */
  drawnGrids: Set<string>;
}

const isNumeric = (column: SurveyColumn) => column.kind === 'number';
const gridPrefix = (key: string) => key.split('::')[0];
const withoutBracket = (label: string) => label.replace(/\s*\[[^\]]*\]\s*$/, '');
const bracketText = (label: string) => /\[([^\]]*)\]\s*$/.exec(label)?.[1] ?? label;

function gridColumns(survey: Survey, column: SurveyColumn): SurveyColumn[] {
  if (!column.key.includes('::')) return [];
  const siblings = (survey.data?.columns ?? []).filter((other) => other.key.includes('::') && gridPrefix(other.key) === gridPrefix(column.key));
  return siblings.length > 1 ? siblings : [];
}

function autoChart(column: SurveyColumn, categoryCount: number): string {
  if (column.kind === 'text') return 'words';
  if (isNumeric(column)) return hasRange(column) ? 'bar' : 'histogram';
  if (column.kind === 'multi') return 'hbar';
  return categoryCount <= 4 ? 'pie' : 'hbar';
}

function sortedDesc(categories: Category[]): Category[] {
  const plain = categories.filter((c) => !c.other).sort((a, b) => b.count - a.count);
  return [...plain, ...categories.filter((c) => c.other)];
}

const percentText = (count: number, total: number, lang: string) => `${formatNumber(total ? (count / total) * 100 : 0, lang, 1)}%`;

function gridItem(block: ReportBlock, siblings: SurveyColumn[], ctx: ItemContext): ReportItem {
  const first = siblings[0];
  const counts = siblings.map((column) => countCategories(column, ctx.rows, ctx.otherLabel));
  const options = first.options?.length ? first.options : [...new Set(counts.flatMap((c) => c.categories.map((x) => x.label)))];
  const series = siblings.map((column, i) => ({
    label: bracketText(column.label),
    counts: options.map((option) => counts[i].categories.find((c) => c.label === option)?.count ?? 0),
  }));
  const title = withoutBracket(first.label);
  return {
    blockId: block.id,
    title,
    caption: block.caption?.trim() || title,
    svg: stackedChart(series, options, looksOrdinal(options), ctx.style),
    stats: `N = ${formatCount(ctx.rows.length, ctx.lang)}`,
  };
}

function crossItem(block: ReportBlock, column: SurveyColumn, cross: SurveyColumn, chart: string, ctx: ItemContext): ReportItem {
  const table = crossTab(column, cross, ctx.rows, ctx.otherLabel);
  const caption = block.caption?.trim() || `${column.label} × ${cross.label}`;
  const base = { blockId: block.id, title: column.label, caption, stats: `N = ${formatCount(ctx.rows.length, ctx.lang)}` };
  if (chart === 'table') {
    const header = ['', ...table.columns, reportLabel(ctx.lang, 'total')];
    const lines = table.lines.map((label, i) => {
      const total = table.lineTotals[i];
      const cells = table.cells[i].map((count) => {
        const pct = `${formatNumber(total ? (count / total) * 100 : 0, ctx.lang, 0)}%`;
        return ctx.style.values === 'count' ? formatCount(count, ctx.lang) : ctx.style.values === 'pct' ? pct : `${formatCount(count, ctx.lang)} (${pct})`;
      });
      return [label, ...cells, formatCount(total, ctx.lang)];
    });
    return { ...base, svg: tableChart(header, lines, ctx.style) };
  }
  const series = table.lines.map((label, i) => ({ label, counts: table.cells[i] }));
  return { ...base, svg: stackedChart(series, table.columns, isNumeric(cross), ctx.style) };
}

function textItem(block: ReportBlock, column: SurveyColumn, chart: string, ctx: ItemContext): ReportItem {
  const answers = ctx.rows.flatMap((row) => valueList(row.values[column.key])).map((text) => text.trim()).filter(Boolean);
  const kind = chart === 'auto' ? 'words' : chart;
  const item: ReportItem = {
    blockId: block.id,
    title: column.label,
    caption: block.caption?.trim() || column.label,
    stats: `${reportLabel(ctx.lang, 'answers')}: ${formatCount(answers.length, ctx.lang)}`,
  };
  if (kind === 'words' || kind === 'hbar' || kind === 'bar') {
    const words = frequentWords(answers, ctx.lang);
    if (words.length) {
      item.svg = hbarChart(words, 0, { ...ctx.style, values: 'count' });
      if (!block.caption?.trim()) item.caption = `${column.label} — ${reportLabel(ctx.lang, 'words').toLocaleLowerCase()}`;
    }
  }
  if (kind === 'quotes') item.quotes = pickQuotes(answers, 12);
  if (kind === 'words') item.quotes = pickQuotes(answers, 5);
  if (kind === 'table') item.svg = tableChart([reportLabel(ctx.lang, 'answers')], answers.slice(0, 40).map((text) => [text]), ctx.style, 620);
  return item;
}

function numberItem(block: ReportBlock, column: SurveyColumn, chart: string, ctx: ItemContext): ReportItem {
  const numbers = columnNumbers(column, ctx.rows);
  const stats = numberStats(numbers);
  const item: ReportItem = {
    blockId: block.id,
    title: column.label,
    caption: block.caption?.trim() || column.label,
    stats: stats ? statsText(stats, ctx.lang) : 'N = 0',
  };
  if (chart === 'table') {
    if (stats) {
      const label = (key: Parameters<typeof reportLabel>[1]) => reportLabel(ctx.lang, key);
      const value = (v: number) => formatNumber(v, ctx.lang, 2);
      item.svg = tableChart(['', ''], [
        [label('mean'), value(stats.mean)], [label('median'), value(stats.median)], [label('sd'), value(stats.sd)],
        [label('min'), value(stats.min)], [label('max'), value(stats.max)], ['N', formatCount(stats.n, ctx.lang)],
      ], ctx.style);
    }
  } else {
    item.svg = columnChart(histogramBins(numbers), numbers.length, ctx.style);
  }
  return item;
}

function categoryItem(block: ReportBlock, column: SurveyColumn, chart: string, ctx: ItemContext): ReportItem {
  const counted = countCategories(column, ctx.rows, ctx.otherLabel);
  const categories = ctx.sort === 'desc' && !isNumeric(column) ? sortedDesc(counted.categories) : counted.categories;
  const labels = categories.map((c) => c.label);
  const ordinal = isNumeric(column) || looksOrdinal(labels);
  let kind = chart === 'auto' ? autoChart(column, categories.length) : chart;
  if (counted.multi && (kind === 'pie' || kind === 'donut' || kind === 'stacked')) kind = 'hbar';
  const lang = ctx.lang;
  const unanswered = counted.total - counted.answered;
  const numbers = block.stats && isNumeric(column) ? numberStats(columnNumbers(column, ctx.rows)) : null;
  const stats =
    (numbers ? statsText(numbers, lang) : `N = ${formatCount(counted.answered, lang)}`) +
    (unanswered > 0 ? ` · ${reportLabel(lang, 'noAnswer')}: ${formatCount(unanswered, lang)}` : '');
  const item: ReportItem = { blockId: block.id, title: column.label, caption: block.caption?.trim() || column.label, stats };
  if (counted.multi) item.note = reportLabel(lang, 'multiNote');
  if (kind === 'pie' || kind === 'donut') item.svg = pieChart(categories, kind === 'donut', ordinal, ctx.otherLabel, ctx.style);
  else if (kind === 'bar' || kind === 'histogram') item.svg = columnChart(categories, counted.answered, ctx.style);
  else if (kind === 'stacked') item.svg = stackedChart([{ label: column.label, counts: categories.map((c) => c.count) }], labels, ordinal, ctx.style);
  else if (kind === 'table') {
    const lines = categories.map((c) => [c.label, formatCount(c.count, lang), percentText(c.count, counted.answered, lang)]);
    if (!counted.multi) lines.push([reportLabel(lang, 'total'), formatCount(counted.answered, lang), `${formatCount(100, lang)}%`]);
    item.svg = tableChart(['', reportLabel(lang, 'count'), reportLabel(lang, 'percent')], lines, ctx.style);
  } else item.svg = hbarChart(categories, counted.answered, ctx.style);
  if (counted.otherTexts.length) item.quotes = pickQuotes(counted.otherTexts, 6).map((text) => `${ctx.otherLabel}: ${text}`);
  return item;
}

function buildItem(block: ReportBlock, column: SurveyColumn, ctx: ItemContext): ReportItem | null {
  const chart = typeof block.chart === 'string' ? block.chart : 'auto';
  const siblings = gridColumns(ctx.survey, column);
  if (siblings.length && (chart === 'auto' || chart === 'stacked')) {
    const prefix = gridPrefix(column.key);
    if (ctx.drawnGrids.has(prefix)) return null;
    ctx.drawnGrids.add(prefix);
    return gridItem(block, siblings, ctx);
  }
  const cross = block.crossBy ? ctx.survey.data?.columns.find((other) => other.key === block.crossBy) : undefined;
  if (cross && column.kind !== 'text') return crossItem(block, column, cross, chart, ctx);
  if (column.kind === 'text') return textItem(block, column, chart, ctx);
  if (isNumeric(column) && !hasRange(column)) return numberItem(block, column, chart, ctx);
  return categoryItem(block, column, chart, ctx);
}

/** The report settings with the defaults filled in where an old or hand-edited file lacks them. */
function styleOf(report: SurveyReport): ReportStyle {
  return { ...DEFAULT_REPORT_STYLE, ...(typeof report.style === 'object' && report.style ? report.style : {}) };
}

export const buildSurveyReport: SurveyReportBuilder = (survey, report, lang, fontId) => {
  const style = styleOf(report);
  const rows = reportRows(survey, report);
  const font = style.font === 'sans' ? SANS_STACK : fontById(fontId).css;
  const ctx: ItemContext = {
    survey,
    report,
    rows,
    style: { palette: style.palette, customColor: style.customColor, values: style.values, font, language: lang },
    sort: style.sort,
    otherLabel: reportLabel(lang, 'other'),
    lang,
    drawnGrids: new Set(),
  };
  const columns = survey.data?.columns ?? [];
  const items: ReportItem[] = [];
  for (const block of Array.isArray(report.blocks) ? report.blocks : []) {
    const column = columns.find((entry) => entry.key === block.key);
    if (!column || block.chart === 'none') continue;
    const item = buildItem(block, column, ctx);
    if (item) items.push(item);
  }
  const layout = (['full', 'two', 'compact'] as const).includes(style.layout) ? style.layout : 'full';
  return {
    title: report.title || survey.title,
    intro: style.intro ? introText(survey, report, rows, lang) : '',
    items,
    layout,
    frame: style.frame === true,
    font,
    empty: rows.length === 0,
  };
};

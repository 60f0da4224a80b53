// The report's charts, drawn as SVG text: horizontal bars, columns, pies and donuts, 100 % bars
// and tables. Every text and attribute value taken from the thesis is escaped, and every number
// written is finite.
import { i18nMark } from '../../i18n';
import { escapeHtml } from '../../document/html';
import type { ReportStyle } from '../../document/project';
import { xmlSafeText } from '../../export/xmlText';
import { isDark, mainColor, paletteById, seriesColors, seriesFills } from './colors';
import { REPORT_LABELS } from './labels';
import { formatCount, formatNumber, type Category } from './statistics';

/** Chart kinds in menu order; labels in Italian, translated where they are shown. */
export const CHART_KINDS = [
  { id: 'auto', label: i18nMark('Automatico') },
  { id: 'hbar', label: i18nMark('Barre orizzontali') },
  { id: 'bar', label: i18nMark('Colonne') },
  { id: 'pie', label: i18nMark('Torta') },
  { id: 'donut', label: i18nMark('Ciambella') },
  { id: 'stacked', label: i18nMark('Barra al 100%') },
  { id: 'histogram', label: i18nMark('Istogramma') },
  { id: 'table', label: i18nMark('Tabella') },
  { id: 'words', label: i18nMark('Parole frequenti') },
  { id: 'quotes', label: i18nMark('Citazioni delle risposte') },
  { id: 'none', label: i18nMark('Nascondi') },
] as const;

export type ChartKind = (typeof CHART_KINDS)[number]['id'];

export interface ChartStyle extends Pick<ReportStyle, 'palette' | 'customColor' | 'values'> {
  /** The CSS font stack. */
  font: string;
  language: string;
}

const WIDTH = 640;
const TEXT = '#1F2937';
const MUTED = '#55524c';
const AXIS = '#e3e0d6';
const BASELINE = '#bdb9ad';
const HEADER_FILL = '#f3f1ea';
const STRIPE = '#faf9f5';

/** Text for SVG content and double- or single-quoted attribute values. */
export const svgText = (value: unknown) => escapeHtml(xmlSafeText(value == null ? '' : String(value)));

/** A coordinate: finite, at most two decimals. */
const n = (value: number) => String(Number.isFinite(value) ? Math.round(value * 100) / 100 : 0);

function svg(style: ChartStyle, height: number, body: string): string {
  const h = Math.max(1, Math.ceil(height));
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${WIDTH} ${h}" width="${WIDTH * 2}" height="${h * 2}" ` +
    `font-family="${svgText(style.font)}" font-size="14" fill="${TEXT}" direction="ltr" role="img">` +
    `<rect width="${WIDTH}" height="${h}" fill="#ffffff"/>${body}</svg>`
  );
}

const title = (text: string) => `<title>${svgText(text)}</title>`;

function textAt(x: number, y: number, content: string, attrs = ''): string {
  return `<text x="${n(x)}" y="${n(y)}"${attrs ? ` ${attrs}` : ''}>${svgText(content)}</text>`;
}

/** Words packed into lines of at most `width` characters; more than `lines` end in an ellipsis. */
export function wrapLabel(text: string, width: number, lines = 2): string[] {
  const packed: string[] = [];
  let line = '';
  for (const word of text.split(/\s+/).filter(Boolean)) {
    if (!line) line = word;
    else if (line.length + 1 + word.length <= width) line += ` ${word}`;
    else {
      packed.push(line);
      line = word;
    }
  }
  if (line) packed.push(line);
  const cut = packed.flatMap((entry) => {
    if (entry.length <= 1.3 * width) return [entry];
    const pieces: string[] = [];
    for (let i = 0; i < entry.length; i += width) pieces.push(entry.slice(i, i + width));
    return pieces;
  });
  if (cut.length <= lines) return cut.length ? cut : [''];
  const kept = cut.slice(0, lines);
  kept[lines - 1] = `${kept[lines - 1].slice(0, Math.max(0, width - 1))}…`;
  return kept;
}

/** A count as the style shows it: count, percentage of `total`, or both. */
export function formatValue(count: number, total: number, style: Pick<ChartStyle, 'values' | 'language'>): string {
  const percent = total ? (count / total) * 100 : 0;
  const pct = `${formatNumber(percent, style.language, percent > 0 && percent < 10 ? 1 : 0)}%`;
  const countText = formatCount(count, style.language);
  if (style.values === 'count') return countText;
  if (style.values === 'pct') return pct;
  return `${countText} (${pct})`;
}

/** Lines of a label, centred on y, as one text each. */
function labelLines(lines: string[], x: number, cy: number, attrs: string): string {
  return lines.map((line, j) => textAt(x, cy + (j - (lines.length - 1) / 2) * 14 + 5, line, attrs)).join('');
}

/* ---------- Horizontal bars ---------- */

export function hbarChart(categories: Category[], total: number, style: ChartStyle, color = mainColor(style)): string {
  const max = Math.max(0, ...categories.map((c) => c.count));
  let y = 8;
  const parts: string[] = [];
  for (const category of categories) {
    const lines = wrapLabel(category.label, 25, 2);
    const rowHeight = Math.max(30, lines.length * 14 + 12);
    const cy = y + rowHeight / 2;
    const length = max > 0 && category.count > 0 ? Math.max(2, (category.count / max) * 322) : 0;
    const r = Math.min(4, length / 2);
    parts.push(labelLines(lines, 200, cy, 'text-anchor="end"'));
    parts.push(
      `<path d="M210,${n(cy - 8)} h${n(length - r)} a${n(r)},${n(r)} 0 0 1 ${n(r)},${n(r)} v${n(16 - 2 * r)} ` +
        `a${n(r)},${n(r)} 0 0 1 ${n(-r)},${n(r)} h${n(r - length)} z" fill="${color}">${title(`${category.label}: ${category.count}`)}</path>`,
    );
    parts.push(textAt(210 + length + 6, cy + 5, formatValue(category.count, total, style), `fill="${MUTED}"`));
    y += rowHeight;
  }
  const height = y + 8;
  return svg(style, height, `<line x1="210" y1="4" x2="210" y2="${n(height - 6)}" stroke="${AXIS}"/>${parts.join('')}`);
}

/* ---------- Columns ---------- */

export function columnChart(categories: Category[], total: number, style: ChartStyle): string {
  const color = mainColor(style);
  const max = Math.max(0, ...categories.map((c) => c.count));
  const slot = 608 / Math.max(1, categories.length);
  const barWidth = Math.min(64, 0.66 * slot);
  const parts = categories.map((category, i) => {
    const cx = 16 + slot * (i + 0.5);
    const height = max > 0 ? (category.count / max) * 212 : 0;
    const r = Math.min(4, height, barWidth / 2);
    const x = cx - barWidth / 2;
    const bar =
      `<path d="M${n(x)},238 v${n(-(height - r))} a${n(r)},${n(r)} 0 0 1 ${n(r)},${n(-r)} h${n(barWidth - 2 * r)} ` +
      `a${n(r)},${n(r)} 0 0 1 ${n(r)},${n(r)} v${n(height - r)} z" fill="${color}">${title(`${category.label}: ${category.count}`)}</path>`;
    const value = textAt(cx, 238 - height - 6, formatValue(category.count, total, style), `text-anchor="middle" font-size="12" fill="${MUTED}"`);
    const label = wrapLabel(category.label, Math.max(6, Math.floor(slot / 7)), 2)
      .map((line, j) => textAt(cx, 256 + j * 14, line, 'text-anchor="middle"'))
      .join('');
    return bar + value + label;
  });
  return svg(style, 300, `<line x1="16" y1="238" x2="624" y2="238" stroke="${BASELINE}"/>${parts.join('')}`);
}

/* ---------- Pie and donut ---------- */

/** At most 7 slices: the 6 largest, in their order, and the rest folded into the other category. */
function pieSlices(categories: Category[], otherLabel: string): Category[] {
  const nonZero = categories.filter((c) => c.count > 0);
  if (nonZero.length <= 7) return nonZero.length ? nonZero : categories;
  const largest = new Set([...nonZero].sort((a, b) => b.count - a.count).slice(0, 6));
  const rest = nonZero.filter((c) => !largest.has(c)).reduce((sum, c) => sum + c.count, 0);
  const kept = nonZero.filter((c) => largest.has(c)).map((c) => ({ ...c }));
  const other = kept.find((c) => c.other);
  if (other) other.count += rest;
  else kept.push({ label: otherLabel, count: rest, other: true });
  return kept;
}

function point(cx: number, cy: number, r: number, angle: number): string {
  return `${n(cx + r * Math.cos(angle))},${n(cy + r * Math.sin(angle))}`;
}

export function pieChart(categories: Category[], donut: boolean, ordinal: boolean, otherLabel: string, style: ChartStyle): string {
  const slices = pieSlices(categories, otherLabel);
  const height = Math.max(260, slices.length * 34 + 40);
  const [cx, cy, r, hole] = [150, height / 2, 112, 64];
  const total = slices.reduce((sum, c) => sum + c.count, 0);
  const { fills, defs } = seriesFills(style, seriesColors(style, slices.length, ordinal));
  const parts: string[] = [defs];
  const ring = (radius: number, sweep: number) =>
    `M${n(cx - radius)},${n(cy)} a${radius},${radius} 0 1 ${sweep} ${2 * radius},0 a${radius},${radius} 0 1 ${sweep} ${-2 * radius},0 z`;
  if (total === 0) {
    parts.push(`<path d="${ring(r, 1)}${donut ? ` ${ring(hole, 0)}` : ''}" fill="none" stroke="${AXIS}" stroke-width="2"/>`);
  } else {
    let start = -Math.PI / 2;
    slices.forEach((slice, i) => {
      if (slice.count === 0) return;
      const tip = title(`${slice.label}: ${slice.count}`);
      if (slice.count === total) {
        parts.push(`<path d="${ring(r, 1)}${donut ? ` ${ring(hole, 0)}` : ''}" fill-rule="evenodd" fill="${fills[i]}" stroke="#ffffff" stroke-width="2">${tip}</path>`);
        return;
      }
      const end = start + (2 * Math.PI * slice.count) / total;
      const large = end - start > Math.PI ? 1 : 0;
      const d = donut
        ? `M${point(cx, cy, r, start)} A${r},${r} 0 ${large} 1 ${point(cx, cy, r, end)} L${point(cx, cy, hole, end)} A${hole},${hole} 0 ${large} 0 ${point(cx, cy, hole, start)} Z`
        : `M${n(cx)},${n(cy)} L${point(cx, cy, r, start)} A${r},${r} 0 ${large} 1 ${point(cx, cy, r, end)} Z`;
      parts.push(`<path d="${d}" fill="${fills[i]}" stroke="#ffffff" stroke-width="2">${tip}</path>`);
      start = end;
    });
  }
  if (donut) {
    parts.push(textAt(cx, cy + 6, formatCount(total, style.language), 'text-anchor="middle" font-size="22" font-weight="600"'));
    parts.push(textAt(cx, cy + 24, 'N', `text-anchor="middle" font-size="11" fill="${MUTED}"`));
  }
  const legendTop = height / 2 - (slices.length * 34) / 2 + 12;
  slices.forEach((slice, i) => {
    const y = legendTop + i * 34;
    parts.push(`<rect x="300" y="${n(y - 7)}" width="14" height="14" rx="3" fill="${fills[i]}"/>`);
    const lines = wrapLabel(slice.label, 26, 2);
    const value = `<tspan fill="${MUTED}">\u00a0— ${svgText(formatValue(slice.count, total, style))}</tspan>`;
    lines.forEach((line, j) => {
      const last = j === lines.length - 1;
      parts.push(`<text x="322" y="${n(y + 5 + j * 14)}">${svgText(line)}${last ? value : ''}</text>`);
    });
  });
  return svg(style, height, parts.join(''));
}

/* ---------- 100 % bars ---------- */

export interface Series {
  label: string;
  counts: number[];
}

export function stackedChart(series: Series[], categories: string[], ordinal: boolean, style: ChartStyle): string {
  const { fills, defs } = seriesFills(style, seriesColors(style, categories.length, ordinal));
  const colors = seriesColors(style, categories.length, ordinal);
  const hatched = paletteById(style.palette).hatched === true;
  const parts: string[] = [defs];
  let x = 10;
  let y = 18;
  categories.forEach((category, i) => {
    const label = wrapLabel(category, 22, 1)[0];
    const width = 26 + 7 * label.length + 14;
    if (x > 10 && x + width > 620) {
      x = 10;
      y += 20;
    }
    parts.push(`<rect x="${n(x)}" y="${n(y - 11)}" width="14" height="14" rx="3" fill="${fills[i]}"/>`, textAt(x + 20, y, label));
    x += width;
  });
  let top = y + 20;
  for (const entry of series) {
    const total = entry.counts.reduce((sum, c) => sum + c, 0);
    parts.push(labelLines(wrapLabel(entry.label, 22, 2), 180, top + 10, 'text-anchor="end"'));
    let left = 190;
    entry.counts.forEach((count, i) => {
      const share = total ? (count / total) * 438 : 0;
      const width = Math.max(0, share - 2);
      if (width > 0) {
        parts.push(
          `<rect x="${n(left)}" y="${n(top)}" width="${n(width)}" height="20" rx="2" fill="${fills[i]}">${title(`${entry.label} · ${categories[i]}: ${count}`)}</rect>`,
        );
        if (width > 30) {
          const ink = !hatched && isDark(colors[i]) ? '#ffffff' : TEXT;
          parts.push(textAt(left + width / 2, top + 14, `${formatNumber((count / total) * 100, style.language, 0)}%`, `text-anchor="middle" font-size="11" fill="${ink}"`));
        }
      }
      left += share;
    });
    top += 34;
  }
  return svg(style, top + 6, parts.join(''));
}

/* ---------- Tables ---------- */

const TOTAL_LABELS = new Set(Object.values(REPORT_LABELS).map((labels) => labels.total));

export function tableChart(header: string[], lines: string[][], style: ChartStyle, firstColumnWidth?: number): string {
  const columns = Math.max(1, header.length);
  const first = firstColumnWidth ?? (columns > 3 ? 200 : 300);
  const other = columns > 1 ? (WIDTH - first - 8) / (columns - 1) : 0;
  const right = (c: number) => first + other * c;
  const headerLines = header.map((cell, c) => wrapLabel(cell, c === 0 ? 34 : Math.max(6, Math.floor(other / 7)), 2));
  const headerHeight = Math.max(1, ...headerLines.map((l) => l.length)) * 14 + 12;
  const parts: string[] = [`<rect width="${WIDTH}" height="${n(headerHeight)}" fill="${HEADER_FILL}"/>`];
  headerLines.forEach((cellLines, c) =>
    cellLines.forEach((line, j) =>
      parts.push(c === 0 ? textAt(8, 20 + j * 14, line, 'font-size="12" font-weight="bold"') : textAt(right(c) - 8, 20 + j * 14, line, 'text-anchor="end" font-size="12" font-weight="bold"')),
    ),
  );
  parts.push(`<line x1="0" y1="${n(headerHeight)}" x2="${WIDTH}" y2="${n(headerHeight)}" stroke="${BASELINE}"/>`);
  lines.forEach((cells, i) => {
    const top = headerHeight + i * 26;
    if (i % 2 === 1) parts.push(`<rect y="${n(top)}" width="${WIDTH}" height="26" fill="${STRIPE}"/>`);
    const bold = i === lines.length - 1 && TOTAL_LABELS.has(cells[0]) ? ' font-weight="bold"' : '';
    cells.forEach((cell, c) => {
      parts.push(c === 0 ? textAt(8, top + 18, wrapLabel(cell, 40, 1)[0], bold.trim()) : textAt(right(c) - 8, top + 18, cell, `text-anchor="end"${bold}`));
    });
  });
  return svg(style, headerHeight + lines.length * 26 + 4, parts.join(''));
}

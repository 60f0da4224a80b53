// The statistics charts: small SVG drawings, live in the dialog and static in the printed report.
// Every hoverable mark carries its tooltip in data-tip (and a <title> for the report); the card
// around a chart shows the hovered one at the pointer.
import { useState, type MouseEvent, type ReactNode } from 'react';
import { useTranslate } from '../../i18n';
import { cutLabel, heatLevel, niceCeil } from './chartScale';
import { addDays } from './computeStats';
import { dayKey } from '../../document/writingStats';
import { formatShortDate, shortMonthName, weekdayNames } from './formats';

export { niceCeil };

export interface ChartPoint {
  label: string;
  value: number;
  tip?: string;
  highlight?: boolean;
}

type Format = (value: number) => string;

const COLOR = { bar: '#9db4d9', strong: '#2f5da8', grid: '#e3e6ec', axis: '#6b7280', goal: '#c0392b', line: '#2f5da8', area: '#dce6f5' };
/** From empty to darkest, one per heat level. */
export const HEAT_COLORS = ['#eef0f4', '#d3def0', '#a9c0e4', '#7b9fd4', '#4f7dc1', '#2f5da8'];
const FONT = { fontSize: 10, fill: COLOR.axis };

function Empty({ text }: { text: string }) {
  return <p className="chart-empty">{text}</p>;
}

/** The card around one chart: title, subtitle, and the hovered mark's tooltip at the pointer. */
export function ChartCard({ title, subtitle, children, wide }: { title: string; subtitle?: string; children: ReactNode; wide?: boolean }) {
  const [tip, setTip] = useState<{ text: string; x: number; y: number } | null>(null);
  const onMove = (event: MouseEvent<HTMLElement>) => {
    const mark = (event.target as Element).closest?.('[data-tip]');
    if (!mark) return setTip(null);
    const box = event.currentTarget.getBoundingClientRect();
    setTip({ text: mark.getAttribute('data-tip') ?? '', x: event.clientX - box.left, y: event.clientY - box.top });
  };
  return (
    <figure className={`chart-card${wide ? ' chart-wide' : ''}`} onMouseMove={onMove} onMouseLeave={() => setTip(null)}>
      <figcaption>
        <strong>{title}</strong>
        {subtitle && <span className="chart-subtitle">{subtitle}</span>}
      </figcaption>
      {children}
      {tip && (
        <div className="chart-tip" role="tooltip" style={{ left: tip.x + 12, top: tip.y + 12 }}>
          {tip.text}
        </div>
      )}
    </figure>
  );
}

/** Grid lines at 0, half and the top of the axis, with their values. */
function Grid({ top, format, left, right, y }: { top: number; format: Format; left: number; right: number; y: (v: number) => number }) {
  return (
    <g>
      {[0, top / 2, top].map((value) => (
        <g key={value}>
          <line x1={left} x2={right} y1={y(value)} y2={y(value)} stroke={COLOR.grid} />
          <text x={left - 4} y={y(value) + 3} textAnchor="end" {...FONT}>{format(value)}</text>
        </g>
      ))}
    </g>
  );
}

/** A bar with rounded top corners. */
function barPath(x: number, y: number, w: number, h: number): string {
  const r = Math.min(3, w / 2, h);
  return `M${x},${y + h}V${y + r}Q${x},${y} ${x + r},${y}H${x + w - r}Q${x + w},${y} ${x + w},${y + r}V${y + h}Z`;
}

export interface BarChartProps {
  data: ChartPoint[];
  format: Format;
  height?: number;
  labelEvery?: number;
  unit?: string;
  width?: number;
}

export function BarChart({ data, format, height = 190, labelEvery = 1, unit, width = 640 }: BarChartProps) {
  const t = useTranslate();
  if (!data.some((point) => point.value > 0)) return <Empty text={t('Ancora nessun dato.')} />;
  const left = 44, bottom = 20, topPad = 8;
  const top = niceCeil(Math.max(...data.map((point) => point.value)));
  const plot = height - bottom - topPad;
  const y = (v: number) => topPad + plot - (Math.max(0, v) / top) * plot;
  const slot = (width - left) / data.length;
  const barWidth = Math.min(34, Math.max(2, slot * 0.7));
  return (
    <svg className="chart" viewBox={`0 0 ${width} ${height}`} width="100%" role="img">
      <Grid top={top} format={format} left={left} right={width} y={y} />
      {data.map((point, i) => {
        const x = left + i * slot + (slot - barWidth) / 2;
        const h = topPad + plot - y(point.value);
        const tip = `${point.label}: ${point.tip ?? `${format(point.value)}${unit ? ` ${unit}` : ''}`}`;
        return (
          <g key={i}>
            {h > 0 && (
              <path d={barPath(x, y(point.value), barWidth, h)} fill={point.highlight ? COLOR.strong : COLOR.bar} data-tip={tip}>
                <title>{tip}</title>
              </path>
            )}
            {i % labelEvery === 0 && (
              <text x={x + barWidth / 2} y={height - 6} textAnchor="middle" {...FONT}>{point.label}</text>
            )}
          </g>
        );
      })}
    </svg>
  );
}

export function HorizontalBarChart({ data, format, width = 640 }: { data: ChartPoint[]; format: Format; width?: number }) {
  const row = 22, labelWidth = 210, valueWidth = 70;
  const largest = Math.max(0, ...data.map((point) => point.value));
  const room = width - labelWidth - valueWidth;
  const height = Math.max(row, data.length * row);
  return (
    <svg className="chart" viewBox={`0 0 ${width} ${height}`} width="100%" role="img">
      {data.map((point, i) => {
        const bar = Math.max(2, largest > 0 ? (Math.max(0, point.value) / largest) * room : 0);
        const y = i * row;
        const tip = `${point.label}: ${point.tip ?? format(point.value)}`;
        return (
          <g key={i} data-tip={tip}>
            <title>{tip}</title>
            <text x={labelWidth - 8} y={y + 15} textAnchor="end" fontSize={11}>{cutLabel(point.label)}</text>
            <rect x={labelWidth} y={y + 5} width={bar} height={row - 10} rx={2} fill={point.highlight ? COLOR.strong : COLOR.bar} />
            <text x={labelWidth + bar + 6} y={y + 15} {...FONT}>{format(point.value)}</text>
          </g>
        );
      })}
    </svg>
  );
}

export interface LineChartProps {
  points: ChartPoint[];
  format: Format;
  goal?: number;
  height?: number;
  width?: number;
}

export function LineChart({ points, format, goal, height = 200, width = 640 }: LineChartProps) {
  const t = useTranslate();
  const [hover, setHover] = useState<number | null>(null);
  if (points.length === 0) return <Empty text={t('Ancora nessun dato: l’andamento compare dopo il primo giorno di scrittura.')} />;
  const left = 44, right = width - 8, bottom = 20, topPad = 12;
  const top = niceCeil(Math.max(goal ?? 0, ...points.map((point) => point.value)));
  const plot = height - bottom - topPad;
  const y = (v: number) => topPad + plot - (Math.max(0, v) / top) * plot;
  // One point, a thesis started today, is a dot in the middle.
  const x = (i: number) => (points.length === 1 ? (left + right) / 2 : left + (i * (right - left)) / (points.length - 1));
  const line = points.map((point, i) => `${i === 0 ? 'M' : 'L'}${x(i)},${y(point.value)}`).join('');
  const area = `${line}L${x(points.length - 1)},${y(0)}L${x(0)},${y(0)}Z`;
  const every = Math.ceil(points.length / 6);
  const last = points.length - 1;
  const onMove = (event: MouseEvent<SVGSVGElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width <= 0) return;
    const at = ((event.clientX - box.left) / box.width) * width;
    const index = points.length === 1 ? 0 : Math.round(((at - left) / (right - left)) * last);
    setHover(Math.min(last, Math.max(0, index)));
  };
  const shown = hover === null ? null : points[hover];
  return (
    <svg className="chart" viewBox={`0 0 ${width} ${height}`} width="100%" role="img" onMouseMove={onMove} onMouseLeave={() => setHover(null)}>
      <Grid top={top} format={format} left={left} right={right} y={y} />
      <path d={area} fill={COLOR.area} />
      <path d={line} fill="none" stroke={COLOR.line} strokeWidth={2} />
      {goal !== undefined && goal > 0 && (
        <g>
          <line x1={left} x2={right} y1={y(goal)} y2={y(goal)} stroke={COLOR.goal} strokeDasharray="4 3" />
          <text x={right} y={y(goal) - 4} textAnchor="end" fontSize={10} fill={COLOR.goal}>{`${t('obiettivo')} ${format(goal)}`}</text>
        </g>
      )}
      {points.map((point, i) =>
        i % every === 0 || i === last ? (
          <text key={i} x={x(i)} y={height - 6} textAnchor="middle" {...FONT}>{point.label}</text>
        ) : null,
      )}
      <circle cx={x(last)} cy={y(points[last].value)} r={3.5} fill={COLOR.line} />
      {shown && hover !== null && (
        <g className="chart-crosshair">
          <line x1={x(hover)} x2={x(hover)} y1={topPad} y2={y(0)} stroke={COLOR.axis} strokeDasharray="2 2" />
          <circle cx={x(hover)} cy={y(shown.value)} r={3} fill={COLOR.strong} />
          <text x={Math.min(right - 4, x(hover) + 6)} y={topPad + 10} fontSize={11} textAnchor={x(hover) > width / 2 ? 'end' : 'start'}>
            {`${shown.label}: ${shown.tip ?? format(shown.value)}`}
          </text>
        </g>
      )}
    </svg>
  );
}

export function HourHeatmap({ grid, rows, format, width = 640 }: { grid: number[][]; rows: string[]; format: Format; width?: number }) {
  const left = 40, topPad = 14;
  const cell = (width - left) / 24;
  const maximum = Math.max(0, ...grid.flat());
  return (
    <svg className="chart" viewBox={`0 0 ${width} ${topPad + 7 * cell}`} width="100%" role="img">
      {Array.from({ length: 8 }, (_, i) => (
        <text key={i} x={left + i * 3 * cell + cell / 2} y={10} textAnchor="middle" {...FONT}>{i * 3}</text>
      ))}
      {grid.map((hours, d) => (
        <g key={d}>
          <text x={left - 4} y={topPad + d * cell + cell * 0.65} textAnchor="end" {...FONT}>{rows[d]}</text>
          {hours.map((value, h) => {
            const tip = `${rows[d]}, ${h}:00–${h + 1}:00: ${format(value)}`;
            return (
              <rect key={h} x={left + h * cell + 1} y={topPad + d * cell + 1} width={cell - 2} height={cell - 2} rx={2}
                fill={HEAT_COLORS[heatLevel(value, maximum)]} data-level={heatLevel(value, maximum)} data-tip={tip}>
                <title>{tip}</title>
              </rect>
            );
          })}
        </g>
      ))}
    </svg>
  );
}

export interface CalendarHeatmapProps {
  days: Record<string, number>;
  format: Format;
  weeks?: number;
  width?: number;
}

/** The last weeks as columns of Monday to Sunday, ending with the current week; days after today are left out. */
export function CalendarHeatmap({ days, format, weeks = 26, width = 640 }: CalendarHeatmapProps) {
  const left = 34, topPad = 14;
  const cell = Math.min(16, (width - left) / weeks);
  const today = addDays(new Date(), 0);
  const firstMonday = addDays(today, -((today.getDay() + 6) % 7) - 7 * (weeks - 1));
  const maximum = Math.max(0, ...Object.values(days));
  const short = weekdayNames('short');
  const columns = Array.from({ length: weeks }, (_, c) => addDays(firstMonday, 7 * c));
  return (
    <svg className="chart" viewBox={`0 0 ${left + weeks * cell} ${topPad + 7 * cell}`} width="100%" role="img">
      {columns.map((monday, c) =>
        c === 0 || monday.getMonth() !== columns[c - 1].getMonth() ? (
          <text key={`m${c}`} x={left + c * cell} y={10} {...FONT}>{shortMonthName(monday.getFullYear(), monday.getMonth())}</text>
        ) : null,
      )}
      {[0, 2, 4, 6].map((d) => (
        <text key={`d${d}`} x={left - 4} y={topPad + d * cell + cell * 0.7} textAnchor="end" {...FONT}>{short[d]}</text>
      ))}
      {columns.flatMap((monday, c) =>
        Array.from({ length: 7 }, (_, d) => {
          const date = addDays(monday, d);
          if (date > today) return null;
          const value = days[dayKey(date)] ?? 0;
          const tip = `${formatShortDate(date.getTime())}: ${format(value)}`;
          const level = heatLevel(value, maximum);
          return (
            <rect key={`${c}-${d}`} x={left + c * cell + 1} y={topPad + d * cell + 1} width={cell - 2} height={cell - 2} rx={2}
              fill={HEAT_COLORS[level]} data-level={level} data-tip={tip}>
              <title>{tip}</title>
            </rect>
          );
        }),
      )}
    </svg>
  );
}

export function HeatLegend({ low, high }: { low?: string; high?: string }) {
  const t = useTranslate();
  return (
    <div className="heat-legend">
      <span>{low ?? t('meno')}</span>
      {HEAT_COLORS.map((color) => (
        <span key={color} className="heat-swatch" style={{ background: color }} />
      ))}
      <span>{high ?? t('più')}</span>
    </div>
  );
}

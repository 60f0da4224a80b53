// @vitest-environment jsdom
process.env.TZ = 'Europe/Rome';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cutLabel, heatLevel } from './chartScale';
import { BarChart, CalendarHeatmap, ChartCard, HorizontalBarChart, HourHeatmap, LineChart, niceCeil } from './charts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const fmt = (n: number) => String(Math.round(n));
const parse = (markup: string) => {
  const host = document.createElement('div');
  host.innerHTML = markup;
  return host;
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 10, 4, 12)); // a Wednesday
});
afterEach(() => vi.useRealTimers());

describe('scales', () => {
  it.each([
    [0, 1], [-3, 1], [Number.NaN, 1], [0.3, 0.5], [1, 1], [1.5, 2], [3, 5], [7, 10], [12, 20], [24, 25], [26, 50], [1000, 1000], [1001, 2000],
  ])('niceCeil(%d) is %d', (value, top) => {
    expect(niceCeil(value)).toBeCloseTo(top, 10);
  });

  it.each([
    [0, 10, 0], [-1, 10, 0], [1, 10, 1], [2, 10, 1], [2.1, 10, 2], [9, 10, 5], [10, 10, 5], [5, 0, 0],
  ])('heat level of %d out of %d is %d', (value, max, level) => {
    expect(heatLevel(value, max)).toBe(level);
  });

  it.each([
    ['a'.repeat(30), 'a'.repeat(30)],
    ['b'.repeat(31), `${'b'.repeat(29)}…`],
    ['📖'.repeat(30), '📖'.repeat(30)],
  ])('cuts %s for the chapter chart', (label, shown) => {
    expect(cutLabel(label)).toBe(shown);
  });
});

describe('charts', () => {
  it('shows the empty texts instead of empty charts', () => {
    const zeros = [{ label: 'lun', value: 0 }, { label: 'mar', value: 0 }];
    expect(renderToStaticMarkup(<BarChart data={zeros} format={fmt} />)).toContain('Ancora nessun dato.');
    expect(renderToStaticMarkup(<LineChart points={[]} format={fmt} />)).toContain('Ancora nessun dato: l’andamento compare dopo il primo giorno di scrittura.');
  });

  it('draws one point as a dot in the middle and all zeros without NaN', () => {
    const line = renderToStaticMarkup(<LineChart points={[{ label: '4 nov', value: 120 }]} goal={1000} format={fmt} width={640} />);
    const bars = renderToStaticMarkup(<HorizontalBarChart data={[{ label: 'Uno', value: 0 }, { label: 'Due', value: 0 }]} format={fmt} />);
    expect(line).not.toContain('NaN');
    expect(bars).not.toContain('NaN');
    const dot = parse(line).querySelector('circle')!;
    expect(Number(dot.getAttribute('cx'))).toBeCloseTo((44 + 632) / 2);
    expect(line).toContain('obiettivo 1000');
  });

  it('cuts a 40-character chapter title and keeps the whole one in the tooltip', () => {
    const title = `1. ${'x'.repeat(37)}`;
    const host = parse(renderToStaticMarkup(<HorizontalBarChart data={[{ label: title, value: 300, tip: '300 parole' }]} format={fmt} />));
    expect(host.querySelector('text')!.textContent).toBe(`${title.slice(0, 29)}…`);
    expect(host.querySelector('[data-tip]')!.getAttribute('data-tip')).toBe(`${title}: 300 parole`);
  });

  it('gives bar tooltips the label and the tip, or the value and unit', () => {
    const host = parse(renderToStaticMarkup(
      <BarChart data={[{ label: 'lun', value: 30, tip: '30 min · 12 parole', highlight: true }, { label: 'mar', value: 10 }]} format={fmt} unit="min" />,
    ));
    expect([...host.querySelectorAll('path[data-tip]')].map((bar) => bar.getAttribute('data-tip'))).toEqual(['lun: 30 min · 12 parole', 'mar: 10 min']);
    expect(host.querySelector('path[data-tip]')!.getAttribute('fill')).not.toBe(host.querySelectorAll('path[data-tip]')[1].getAttribute('fill'));
  });

  it('colours the hour heat map by level with the hour span in the tooltip', () => {
    const grid = Array.from({ length: 7 }, () => Array<number>(24).fill(0));
    grid[0][9] = 10;
    grid[0][10] = 1;
    const host = parse(renderToStaticMarkup(<HourHeatmap grid={grid} rows={['lunedì', 'b', 'c', 'd', 'e', 'f', 'g']} format={fmt} />));
    const cell = (h: number) => host.querySelectorAll('rect')[h];
    expect([cell(9), cell(10), cell(11)].map((rect) => rect.getAttribute('data-level'))).toEqual(['5', '1', '0']);
    expect(cell(9).getAttribute('data-tip')).toBe('lunedì, 9:00–10:00: 10');
  });

  it('ends the calendar with today, leaving out the rest of the week', () => {
    const host = parse(renderToStaticMarkup(<CalendarHeatmap days={{ '2026-11-04': 5, '2026-11-03': 1 }} format={fmt} />));
    const tips = [...host.querySelectorAll('rect')].map((rect) => rect.getAttribute('data-tip'));
    expect(tips.at(-1)).toBe('4 nov: 5');
    expect(tips.at(-2)).toBe('3 nov: 1');
    expect(tips[0]).toBe('11 mag: 0'); // the Monday 25 weeks before this week's
  });

  it('shows the hovered tooltip at the pointer', () => {
    const host = document.createElement('div');
    document.body.append(host);
    const root = createRoot(host);
    act(() => root.render(<ChartCard title="Ore"><BarChart data={[{ label: '9', value: 12 }]} format={fmt} /></ChartCard>));
    const bar = host.querySelector('path[data-tip]')!;
    act(() => bar.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: 20, clientY: 30 })));
    expect(host.querySelector('[role="tooltip"]')!.textContent).toBe('9: 12');
    act(() => host.querySelector('figure')!.dispatchEvent(new MouseEvent('mouseout', { bubbles: true, relatedTarget: document.body })));
    act(() => root.unmount());
    host.remove();
  });
});

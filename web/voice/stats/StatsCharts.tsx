// The seven statistics charts, drawn the same way in the dialog and in the printed report.
import { translate, useTranslate } from '../../i18n';
import { BarChart, CalendarHeatmap, ChartCard, HeatLegend, HorizontalBarChart, HourHeatmap, LineChart, type ChartPoint } from './charts';
import type { WritingStatsSummary } from './computeStats';
import { formatMinutes, formatNumber, formatShortDate, weekdayNames } from './formats';

const minutes = (seconds: number) => seconds / 60;
const dateOf = (day: string) => {
  const [y, m, d] = day.split('-').map(Number);
  return new Date(y, m - 1, d).getTime();
};

export function weekdayPoints(s: WritingStatsSummary): ChartPoint[] {
  const names = weekdayNames('short');
  return s.byWeekday.map((figures, i) => ({
    label: names[i],
    value: minutes(figures.seconds),
    tip: translate('{d} · {n} parole', { d: formatMinutes(minutes(figures.seconds)), n: formatNumber(figures.added) }),
    highlight: s.bestWeekday === i,
  }));
}

export function hourPoints(s: WritingStatsSummary): ChartPoint[] {
  const [from] = s.bestHourRange ?? [-1];
  return s.byHour.map((figures, h) => ({
    label: String(h),
    value: minutes(figures.seconds),
    tip: translate('{d} · {n} parole', { d: formatMinutes(minutes(figures.seconds)), n: formatNumber(figures.added) }),
    highlight: from >= 0 && (h === from || h === (from + 1) % 24),
  }));
}

export function chapterLabel(chapter: WritingStatsSummary['chapters'][number]): string {
  return chapter.number ? `${chapter.number}. ${chapter.title}` : chapter.title;
}

/** The seven charts; the report words two subtitles its own way. */
export function StatsCharts({ summary: s, goal, report = false }: { summary: WritingStatsSummary; goal: number; report?: boolean }) {
  const t = useTranslate();
  const words = (n: number) => formatNumber(n);
  const calendar = Object.fromEntries(s.days.map((day) => [day.day, day.added]));
  const weekdaySubtitle = report
    ? t('tempo, da lunedì a domenica')
    : s.isPrimary ? t('tempo di scrittura, da lunedì a domenica') : t('tempo di correzione, da lunedì a domenica');
  return (
    <div className="stats-charts">
      {s.isPrimary && (
        <ChartCard wide title={t('Parole nel tempo')} subtitle={t('totale della tesi giorno per giorno')}>
          <LineChart
            points={s.timeline.map((entry) => ({ label: formatShortDate(dateOf(entry.day)), value: entry.words }))}
            goal={goal > 0 ? goal : undefined}
            format={words}
          />
        </ChartCard>
      )}
      <ChartCard title={t('Giorni della settimana')} subtitle={weekdaySubtitle}>
        <BarChart data={weekdayPoints(s)} format={formatMinutes} />
      </ChartCard>
      <ChartCard title={t('Ore del giorno')} subtitle={t('tempo nelle 24 ore')}>
        <BarChart data={hourPoints(s)} format={formatMinutes} labelEvery={3} />
      </ChartCard>
      <ChartCard wide title={t('Giorno e ora')} subtitle={t('quando sei più produttivo')}>
        <HourHeatmap grid={s.heat.map((row) => row.map(minutes))} rows={weekdayNames('long')} format={formatMinutes} />
        <HeatLegend />
      </ChartCard>
      <ChartCard title={t('Mesi')} subtitle={t('tempo per mese')}>
        <BarChart
          data={s.byMonth.map((month) => ({ label: month.label, value: minutes(month.seconds) }))}
          format={formatMinutes}
          labelEvery={Math.max(1, Math.ceil(s.byMonth.length / 8))}
        />
      </ChartCard>
      <ChartCard title={t('Calendario')} subtitle={t('parole scritte, ultime 26 settimane')}>
        <CalendarHeatmap days={calendar} format={(n) => t('{n} parole', { n: formatNumber(n) })} />
        <HeatLegend />
      </ChartCard>
      <ChartCard wide title={t('Parole per capitolo')}>
        <HorizontalBarChart
          data={s.chapters.map((chapter) => ({
            label: chapterLabel(chapter),
            value: chapter.words,
            tip: t('{n} parole · ~{p} pagg.', { n: formatNumber(chapter.words), p: chapter.pages }),
          }))}
          format={words}
        />
      </ChartCard>
    </div>
  );
}

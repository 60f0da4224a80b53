// Numbers, dates and durations as the statistics and the thesis's own records show them, in the
// UI language's locale.
import { translate, uiLocale } from '../../i18n';

// Making a formatter costs far more than using one, and a chart formats dozens of labels.
const formatters = new Map<string, Intl.DateTimeFormat | Intl.NumberFormat>();

function dateFormat(options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = `date ${uiLocale()} ${JSON.stringify(options)}`;
  let format = formatters.get(key) as Intl.DateTimeFormat | undefined;
  if (!format) formatters.set(key, (format = new Intl.DateTimeFormat(uiLocale(), options)));
  return format;
}

function numberFormat(options: Intl.NumberFormatOptions): Intl.NumberFormat {
  const key = `number ${uiLocale()} ${JSON.stringify(options)}`;
  let format = formatters.get(key) as Intl.NumberFormat | undefined;
  if (!format) formatters.set(key, (format = new Intl.NumberFormat(uiLocale(), options)));
  return format;
}

/** Seconds as whole minutes, or hours and minutes from the first hour on. */
export function formatDuration(seconds: number): string {
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return translate('{n} min', { n: minutes });
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  return m === 0 ? translate('{h} h', { h }) : translate('{h} h {m} min', { h, m });
}

/** Minutes, shown as hours with at most one decimal from the first hour on. */
export function formatMinutes(minutes: number): string {
  if (minutes >= 60) {
    const h = numberFormat({ maximumFractionDigits: 1 }).format(minutes / 60);
    return translate('{h} h', { h });
  }
  return translate('{n} min', { n: Math.round(minutes) });
}

/** A whole number with the locale's grouping. */
export function formatNumber(value: number): string {
  return numberFormat({ maximumFractionDigits: 0 }).format(Math.round(value));
}

/** Day, month name, year, two-digit hour and minute. */
export function formatDateTime(ms: number): string {
  return dateFormat({ day: 'numeric', month: 'long', year: 'numeric', hour: '2-digit', minute: '2-digit' }).format(ms);
}

/** Day, month name, year. */
export function formatDate(ms: number): string {
  return dateFormat({ day: 'numeric', month: 'long', year: 'numeric' }).format(ms);
}

/** Day and short month name, for chart labels and tooltips. */
export function formatShortDate(ms: number): string {
  return dateFormat({ day: 'numeric', month: 'short' }).format(ms);
}

export function shortMonthName(year: number, monthIndex: number): string {
  return dateFormat({ month: 'short' }).format(new Date(year, monthIndex, 1));
}

/** The short month name, a space and the year's last two digits. */
export function monthLabel(year: number, monthIndex: number): string {
  return `${shortMonthName(year, monthIndex)} ${String(year % 100).padStart(2, '0')}`;
}

// 1 January 2024 was a Monday.
const A_MONDAY = { year: 2024, month: 0, day: 1 };

/** The seven localised weekday names, Monday first. */
export function weekdayNames(form: 'short' | 'long'): string[] {
  const format = dateFormat({ weekday: form });
  return Array.from({ length: 7 }, (_, i) => format.format(new Date(A_MONDAY.year, A_MONDAY.month, A_MONDAY.day + i)));
}

/** What a Gulpease index says about the text. */
export function gulpeaseVerdict(index: number): string {
  if (index >= 80) return translate('molto facile');
  if (index >= 60) return translate('facile');
  if (index >= 40) return translate('impegnativo, adatto a un testo universitario');
  return translate('difficile: frasi lunghe e parole complesse');
}

// Dates and times as the statistics and the thesis's own records show them, in the UI language's locale.
import { uiLocale } from '../../i18n';

/** Day, month name, year, two-digit hour and minute. */
export function formatDateTime(ms: number): string {
  return new Intl.DateTimeFormat(uiLocale(), { day: 'numeric', month: 'long', year: 'numeric', hour: '2-digit', minute: '2-digit' }).format(ms);
}

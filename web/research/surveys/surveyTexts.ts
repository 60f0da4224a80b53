// Dates and errors as the surveys dialog shows them.
import { translate, uiLocale } from '../../i18n';

/** A time in the UI language's medium date and short time. */
export function shortDateTime(time: number): string {
  try {
    return new Intl.DateTimeFormat(uiLocale(), { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(time));
  } catch {
    return new Date(time).toISOString();
  }
}

export function errorText(error: unknown): string {
  return translate(error instanceof Error ? error.message : String(error));
}

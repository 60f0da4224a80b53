// A size as the inbox shows it: "2,4 MB", "310 kB".
import { uiLocale } from '../i18n';

/** Megabytes with at most one decimal above a million bytes, else whole kilobytes (at least 1); "" for none. */
export function formatFileSize(bytes: number | null | undefined): string {
  if (!bytes || bytes <= 0) return '';
  if (bytes > 1_000_000) return `${new Intl.NumberFormat(uiLocale(), { maximumFractionDigits: 1 }).format(bytes / 1_000_000)} MB`;
  return `${Math.max(1, Math.round(bytes / 1000))} kB`;
}

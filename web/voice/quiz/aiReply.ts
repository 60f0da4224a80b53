// Reading an AI service's JSON reply leniently: prose or code fences around the object are
// ignored, and a field of the wrong type reads as its empty default.
import { translate } from '../../i18n';

/** The text from the first "{" to the last "}" parsed as JSON. */
export function parseAiJson(reply: string): Record<string, unknown> {
  const start = reply.indexOf('{');
  const end = reply.lastIndexOf('}');
  const invalid = () => new Error(translate('Risposta dell’IA non valida'));
  if (start < 0 || end < start) throw invalid();
  let value: unknown;
  try {
    value = JSON.parse(reply.slice(start, end + 1));
  } catch {
    throw invalid();
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw invalid();
  return value as Record<string, unknown>;
}

export function textField(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The non-blank texts of a list, at most cap of them. */
export function textList(value: unknown, cap: number): string[] {
  if (!Array.isArray(value)) return [];
  return value.map(textField).filter(Boolean).slice(0, cap);
}

/** A score of 0..10: a number, or a numeric text such as "7.5"; anything else is 0. */
export function scoreField(value: unknown): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : Number.NaN;
  return Number.isFinite(number) ? Math.min(10, Math.max(0, number)) : 0;
}

/** The message of a failure as the dialogs show it. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

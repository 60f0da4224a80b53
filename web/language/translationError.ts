// The one error of the translation machinery, with a fixed classification of what
// the services and the proxy report.
import type { TranslationErrorCode } from '../document/translations';
import { i18nMark } from '../i18n';

export class TranslationError extends Error {
  constructor(
    message: string,
    readonly code: TranslationErrorCode,
    readonly until?: number,
  ) {
    super(message);
    this.name = 'TranslationError';
  }
}

const AUTH = /\bHTTP (?:401|403)\b|invalid api key|unauthori[sz]ed|authentication|forbidden/i;
const QUOTA = /\bHTTP (?:429|456)\b|quota|limit/i;
const NETWORK = /network|fetch|connect|dns|timeout|timed out|time out|error sending request|offline/i;

export function toTranslationError(error: unknown): TranslationError {
  if (error instanceof TranslationError) return error;
  const text = error instanceof Error ? error.message : String(error);
  if (AUTH.test(text)) return new TranslationError(i18nMark('Chiave non valida o scaduta'), 'auth');
  if (QUOTA.test(text)) return new TranslationError(i18nMark('Limite del servizio raggiunto'), 'quota');
  if (NETWORK.test(text)) return new TranslationError(i18nMark('Nessuna connessione al servizio di traduzione'), 'network');
  return new TranslationError(text, 'other');
}

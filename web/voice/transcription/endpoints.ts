// Base addresses of the speech services; tests point them at loopback fakes.
import { i18nMark } from '../../i18n';

export const TRANSCRIPTION_ENDPOINTS = {
  groq: 'https://api.groq.com',
  openai: 'https://api.openai.com',
  assemblyai: 'https://api.assemblyai.com',
  deepgram: 'https://api.deepgram.com',
};

export const GROQ_CONSOLE_KEYS = 'https://console.groq.com/keys';

/** "Chiave … non valida." for 401 and 403 alike. */
export const INVALID_KEY = i18nMark('Chiave del servizio di trascrizione non valida.');

/** A wait of `ms` that ends early, with "cancelled", once the signal is set (looked at every second or less). */
export async function cancellableWait(ms: number, signal: { cancelled: boolean }): Promise<void> {
  const step = 1000;
  for (let left = ms; left > 0; left -= step) {
    if (signal.cancelled) throw new Error('cancelled');
    await new Promise((resolve) => setTimeout(resolve, Math.min(step, left)));
  }
  if (signal.cancelled) throw new Error('cancelled');
}

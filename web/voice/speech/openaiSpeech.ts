// OpenAI's speech service, and a small cache of the audio asked for ahead of its turn, so that the
// next sentence is ready when the current one ends.
import { getAppSettings } from '../../document/settings';
import { i18nMark } from '../../i18n';
import { httpBinary } from '../../language/http';
import { TRANSCRIPTION_ENDPOINTS } from '../transcription/endpoints';
import { openaiAudioKey } from '../transcription/keys';
import { CANCELLED, type CancelSignal } from '../transcription/types';
import { openaiVoice, speechRate } from './voices';

export const SPEECH_CACHE_SIZE = 6;

export async function openaiSpeech(text: string, language: string, signal: CancelSignal): Promise<Blob> {
  const key = openaiAudioKey();
  if (!key) throw new Error(i18nMark('Manca la chiave OpenAI per la voce: inseriscila in Impostazioni → Voce'));
  const request = {
    model: 'gpt-4o-mini-tts',
    voice: openaiVoice(),
    input: text,
    response_format: 'mp3',
    speed: speechRate(),
    instructions: `Read aloud in ${language} with natural, clear academic diction, as a thesis is read to its author.`,
  };
  const response = await httpBinary(
    'POST',
    `${TRANSCRIPTION_ENDPOINTS.openai}/v1/audio/speech`,
    { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
    new TextEncoder().encode(JSON.stringify(request)),
  );
  if (signal.cancelled) throw new Error(CANCELLED);
  if (response.status < 200 || response.status > 299) {
    throw new Error(`OpenAI: HTTP ${response.status} ${new TextDecoder().decode(response.bytes).slice(0, 160)}`);
  }
  return new Blob([response.bytes], { type: response.contentType || 'audio/mpeg' });
}

// Keyed by language and text: the same sentence in another language's audio is another entry.
const speechCache = new Map<string, Promise<Blob>>();
const cacheKey = (text: string, language: string) => `${language}\n${text}`;

export function prefetchSpeech(text: string, language: string): void {
  if (getAppSettings().ttsEngine !== 'openai') return;
  const key = cacheKey(text, language);
  if (speechCache.has(key)) return;
  const pending = openaiSpeech(text, language, { cancelled: false });
  speechCache.set(key, pending);
  pending.catch(() => {
    if (speechCache.get(key) === pending) speechCache.delete(key);
  });
  while (speechCache.size > SPEECH_CACHE_SIZE) speechCache.delete(speechCache.keys().next().value as string);
}

/** The audio asked for ahead of time, taken out of the cache; null when there is none. */
export function takePrefetchedSpeech(text: string, language: string): Promise<Blob> | null {
  const key = cacheKey(text, language);
  const pending = speechCache.get(key) ?? null;
  speechCache.delete(key);
  return pending;
}

export function clearSpeechCache(): void {
  speechCache.clear();
}

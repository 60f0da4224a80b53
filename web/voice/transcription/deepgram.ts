// Deepgram: one request with the file's bytes; utterances carry numbered speakers.
import { getAppSettings } from '../../document/settings';
import { translate } from '../../i18n';
import { httpBinary } from '../../language/http';
import { INVALID_KEY, TRANSCRIPTION_ENDPOINTS } from './endpoints';
import { primaryLanguage, type ProgressReport, type TranscriptionResult, type TranscriptSegment } from './types';

/** Languages the newest model knows; others go to the previous one. */
const NOVA_3_LANGUAGES = new Set(['en', 'es', 'fr', 'de', 'it', 'pt', 'nl', 'ja', 'ru', 'hi']);
const decoder = new TextDecoder();

interface DeepgramAnswer {
  metadata?: { duration?: number };
  results?: {
    utterances?: { start: number; end: number; speaker?: number; transcript?: string }[];
    channels?: { detected_language?: string; alternatives?: { transcript?: string }[] }[];
  };
}

function speakerLetter(speaker: number | undefined): string {
  return String.fromCharCode(65 + ((Number(speaker) || 0) % 26));
}

export function deepgramQuery(language: string): string {
  const code = language && language !== 'auto' ? primaryLanguage(language) : 'auto';
  const query = new URLSearchParams({ model: code === 'auto' || NOVA_3_LANGUAGES.has(code) ? 'nova-3' : 'nova-2' });
  for (const flag of ['smart_format', 'punctuate', 'diarize', 'utterances', 'paragraphs']) query.set(flag, 'true');
  if (code === 'auto') query.set('detect_language', 'true');
  else query.set('language', code);
  return query.toString();
}

export async function transcribeDeepgram(
  bytes: Uint8Array, name: string, mime: string, language: string, onProgress: ProgressReport,
): Promise<TranscriptionResult> {
  onProgress({ phase: 'upload', pct: 30, detail: name });
  const type = mime.startsWith('audio') || mime.startsWith('video') ? mime : 'audio/*';
  const response = await httpBinary('POST', `${TRANSCRIPTION_ENDPOINTS.deepgram}/v1/listen?${deepgramQuery(language)}`, {
    Authorization: `Token ${getAppSettings().deepgramKey.trim()}`,
    'Content-Type': type,
  }, bytes);
  const body = decoder.decode(response.bytes);
  if (response.status === 401 || response.status === 403) throw new Error(INVALID_KEY);
  if (response.status >= 300) throw new Error(`Deepgram ${response.status}: ${body.slice(0, 200)}`);
  let answer: DeepgramAnswer;
  try {
    answer = JSON.parse(body) as DeepgramAnswer;
  } catch {
    throw new Error(`Deepgram: ${translate('Risposta non valida dal servizio di trascrizione')}`);
  }
  const duration = answer.metadata?.duration ?? 0;
  const channel = answer.results?.channels?.[0];
  let segments: TranscriptSegment[];
  if (Array.isArray(answer.results?.utterances)) {
    segments = answer.results.utterances.map((utterance) => ({
      start: utterance.start,
      end: utterance.end,
      speaker: speakerLetter(utterance.speaker),
      text: String(utterance.transcript ?? '').trim(),
    }));
  } else {
    const text = String(channel?.alternatives?.[0]?.transcript ?? '').trim();
    segments = [{ start: 0, end: duration, speaker: 'A', text }];
  }
  onProgress({ phase: 'transcribe', pct: 100 });
  return {
    segments: segments.filter((segment) => segment.text !== ''),
    duration,
    engine: 'Deepgram',
    language: channel?.detected_language || language,
  };
}

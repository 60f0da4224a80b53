// One recorded speech segment recognised by a Whisper web service (Groq or OpenAI), once,
// without retries: dictation and spoken answers queue their segments and go on after a failure.
import { i18nMark } from '../../i18n';
import { httpBinary } from '../../language/http';
import { TRANSCRIPTION_ENDPOINTS } from '../transcription/endpoints';
import { groqKey, openaiAudioKey } from '../transcription/keys';
import { multipartBody } from '../transcription/multipart';
import { encodeWav } from '../transcription/pcm';
import { primaryLanguage } from '../transcription/types';
import { dictationEngine, type RecognitionEngine } from './recognition';

const PROMPT_CHARACTERS = 600;
const ERROR_BODY_CHARACTERS = 160;

export const RECOGNITION_KEY_MISSING = i18nMark('Serve una chiave per il riconoscimento della voce: Groq è gratuito (Impostazioni → Voce)');
const RECOGNITION_KEY_INVALID = i18nMark('Chiave per il riconoscimento della voce non valida');
const RECOGNITION_RATE_LIMITED = i18nMark('Troppe richieste al servizio di trascrizione: attendi un minuto');

function service(engine: RecognitionEngine) {
  return engine === 'groq'
    ? { url: `${TRANSCRIPTION_ENDPOINTS.groq}/openai/v1/audio/transcriptions`, key: groqKey(), model: 'whisper-large-v3-turbo' }
    : { url: `${TRANSCRIPTION_ENDPOINTS.openai}/v1/audio/transcriptions`, key: openaiAudioKey(), model: 'gpt-4o-mini-transcribe' };
}

// An answer that is not JSON, or has no text, recognised nothing.
function answerText(body: string): string {
  try {
    const text = (JSON.parse(body) as { text?: unknown } | null)?.text;
    return typeof text === 'string' ? text.trim() : '';
  } catch {
    return '';
  }
}

/** The segment's text ("" when nothing was recognised); fails with a message to show. */
export async function transcribeSegment(pcm: Float32Array, language: string, prompt = '', engine: RecognitionEngine = dictationEngine() ?? 'groq'): Promise<string> {
  const target = service(engine);
  if (!target.key) throw new Error(RECOGNITION_KEY_MISSING);
  const fields: [string, string][] = [['model', target.model]];
  if (language) fields.push(['language', primaryLanguage(language)]);
  fields.push(['response_format', 'json'], ['temperature', '0']);
  if (prompt) fields.push(['prompt', prompt.slice(-PROMPT_CHARACTERS)]);
  const body = multipartBody(fields, { name: 'voce.wav', type: 'audio/wav', bytes: encodeWav(pcm) });
  const response = await httpBinary('POST', target.url, { 'Content-Type': body.contentType, Authorization: `Bearer ${target.key}` }, body.bytes);
  const text = new TextDecoder().decode(response.bytes);
  if (response.status === 401 || response.status === 403) throw new Error(RECOGNITION_KEY_INVALID);
  if (response.status === 429) throw new Error(RECOGNITION_RATE_LIMITED);
  if (response.status < 200 || response.status > 299) throw new Error(`HTTP ${response.status}: ${text.slice(0, ERROR_BODY_CHARACTERS)}`);
  return answerText(text);
}

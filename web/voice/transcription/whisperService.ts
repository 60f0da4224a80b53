// Services with an OpenAI-style transcription endpoint: Groq, OpenAI and a server of the
// student's own. Decoded audio travels as 600 s WAV pieces, each prompted with the end of the
// previous one's text; an undecodable file goes whole when it is small enough.
import { getAppSettings } from '../../document/settings';
import { i18nMark, translate } from '../../i18n';
import { httpBinary } from '../../language/http';
import { cancellableWait, INVALID_KEY, TRANSCRIPTION_ENDPOINTS } from './endpoints';
import { groqKey, openaiAudioKey } from './keys';
import { multipartBody, type MultipartFile } from './multipart';
import { chunkPcm, durationOf, encodeWav, SAMPLE_RATE } from './pcm';
import {
  failIfCancelled, primaryLanguage, type CancelSignal, type ProgressReport, type TranscriptionResult, type TranscriptSegment,
} from './types';

export type WhisperServiceId = 'groq' | 'openai' | 'server';

const PIECE_SECONDS = 600;
const WHOLE_FILE_LIMIT = 25_165_824;
const PROMPT_CHARACTERS = 400;
const MAX_RATE_RETRIES = 6;

interface ServiceTarget {
  url: string;
  key: string;
  model: string;
  engine: string;
}

function serviceTarget(service: WhisperServiceId): ServiceTarget {
  const settings = getAppSettings();
  if (service === 'groq') {
    return { url: `${TRANSCRIPTION_ENDPOINTS.groq}/openai/v1/audio/transcriptions`, key: groqKey(), model: 'whisper-large-v3-turbo', engine: 'Groq Whisper large-v3-turbo' };
  }
  if (service === 'openai') {
    return { url: `${TRANSCRIPTION_ENDPOINTS.openai}/v1/audio/transcriptions`, key: openaiAudioKey(), model: 'whisper-1', engine: 'OpenAI Whisper' };
  }
  const model = settings.sttServerModel.trim();
  return {
    url: `${settings.sttServerUrl.trim().replace(/\/+$/, '')}/audio/transcriptions`,
    key: settings.sttServerKey.trim(),
    model: model || 'whisper-1',
    engine: `Whisper (${model || 'server'})`,
  };
}

interface Piece {
  start: number;
  /** Seconds of audio in the piece, when it was decoded. */
  seconds: number | null;
  file: MultipartFile;
}

function piecesOf(pcm: Float32Array | null, bytes: Uint8Array, name: string, type: string): Piece[] {
  if (pcm) {
    return chunkPcm(pcm, PIECE_SECONDS).map((piece) => ({
      start: piece.start,
      seconds: piece.data.length / SAMPLE_RATE,
      file: { name: 'audio.wav', type: 'audio/wav', bytes: encodeWav(piece.data) },
    }));
  }
  if (bytes.length > WHOLE_FILE_LIMIT) {
    throw new Error(i18nMark('Questo formato audio non si può dividere qui e il file supera 25 MB: convertilo in MP3 o M4A, oppure usa AssemblyAI o Deepgram.'));
  }
  return [{ start: 0, seconds: null, file: { name, type, bytes } }];
}

interface ServiceAnswer {
  segments?: { start?: number; end?: number; text?: string }[];
  text?: string;
  duration?: number;
}

function parseAnswer(body: string): ServiceAnswer {
  try {
    const answer = JSON.parse(body) as unknown;
    return answer && typeof answer === 'object' ? (answer as ServiceAnswer) : {};
  } catch {
    throw new Error(`${translate('Risposta non valida dal servizio di trascrizione')}: ${body.slice(0, 200)}`);
  }
}

function pieceSegments(answer: ServiceAnswer, piece: Piece): TranscriptSegment[] {
  if (Array.isArray(answer.segments) && answer.segments.length > 0) {
    return answer.segments.map((segment) => ({
      start: piece.start + (Number(segment.start) || 0),
      end: piece.start + (Number(segment.end) || 0),
      text: String(segment.text ?? '').trim(),
    }));
  }
  const text = typeof answer.text === 'string' ? answer.text.trim() : '';
  if (!text) return [];
  // A decoded piece ends where its audio ends, which for the last piece is short of 600 s.
  const length = piece.seconds ?? (Number(answer.duration) || 0);
  return [{ start: piece.start, end: piece.start + length, text }];
}

export interface WhisperServiceJob {
  service: WhisperServiceId;
  pcm: Float32Array | null;
  bytes: Uint8Array;
  name: string;
  mime: string;
  language: string;
  onProgress: ProgressReport;
  signal: CancelSignal;
}

export async function transcribeWithWhisperService(job: WhisperServiceJob): Promise<TranscriptionResult> {
  const target = serviceTarget(job.service);
  const pieces = piecesOf(job.pcm, job.bytes, job.name, job.mime);
  const segments: TranscriptSegment[] = [];
  let previousText = '';
  for (const [index, piece] of pieces.entries()) {
    failIfCancelled(job.signal);
    const pct = (index / pieces.length) * 100;
    job.onProgress({ phase: 'transcribe', pct, detail: translate('pezzo {i} di {n}', { i: index + 1, n: pieces.length }) });
    const fields: [string, string][] = [
      ['model', target.model],
      ['response_format', 'verbose_json'],
      ['temperature', '0'],
      ['timestamp_granularities[]', 'segment'],
    ];
    if (job.language && job.language !== 'auto') fields.push(['language', primaryLanguage(job.language)]);
    if (previousText) fields.push(['prompt', previousText.slice(-PROMPT_CHARACTERS)]);
    const body = multipartBody(fields, piece.file);
    const headers: Record<string, string> = { 'Content-Type': body.contentType };
    if (target.key) headers.Authorization = `Bearer ${target.key}`;
    const answer = await postWithRateLimit(target.url, headers, body.bytes, pct, job);
    const parsed = parseAnswer(answer);
    segments.push(...pieceSegments(parsed, piece));
    previousText = typeof parsed.text === 'string' ? parsed.text.trim() : '';
  }
  job.onProgress({ phase: 'transcribe', pct: 100 });
  const kept = segments.filter((segment) => segment.text !== '');
  return {
    segments: kept,
    duration: job.pcm ? durationOf(job.pcm) : (kept.at(-1)?.end ?? 0),
    engine: target.engine,
    language: job.language,
  };
}

const decoder = new TextDecoder();

// Free tiers answer 429 when a minute's quota is used: wait longer each time, then give up
// with the service's own answer.
async function postWithRateLimit(url: string, headers: Record<string, string>, bytes: Uint8Array, pct: number, job: WhisperServiceJob): Promise<string> {
  for (let retry = 0; ; retry++) {
    const response = await httpBinary('POST', url, headers, bytes);
    const text = decoder.decode(response.bytes);
    if (response.status === 429 && retry < MAX_RATE_RETRIES) {
      const seconds = 20 + 20 * retry;
      job.onProgress({ phase: 'wait', pct, detail: translate('limite del servizio gratuito: riprovo tra {s} s', { s: seconds }) });
      await cancellableWait(seconds * 1000, job.signal);
      continue;
    }
    if (response.status === 401 || response.status === 403) throw new Error(INVALID_KEY);
    if (response.status < 200 || response.status > 299) throw new Error(`HTTP ${response.status}: ${text.slice(0, 200)}`);
    return text;
  }
}

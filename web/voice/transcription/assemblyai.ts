// AssemblyAI: upload the file, ask for a transcript with speaker labels, poll until it is ready.
import { getAppSettings } from '../../document/settings';
import { translate } from '../../i18n';
import { httpBinary, httpRequest } from '../../language/http';
import { cancellableWait, INVALID_KEY, TRANSCRIPTION_ENDPOINTS } from './endpoints';
import {
  failIfCancelled, primaryLanguage, type CancelSignal, type ProgressReport, type TranscriptionResult, type TranscriptSegment,
} from './types';

const SHORT_POLLS = 5;
const SHORT_WAIT_MS = 3000;
const LONG_WAIT_MS = 6000;
/** A transcript still not ready after this long never will be. */
const POLL_LIMIT_MS = 6 * 3600 * 1000;
const decoder = new TextDecoder();

interface AssemblyTranscript {
  status?: string;
  error?: string;
  utterances?: { start: number; end: number; speaker?: string; text?: string }[] | null;
  text?: string | null;
  audio_duration?: number | null;
  language_code?: string | null;
}

function failure(status: number, body: string): Error {
  return new Error(`AssemblyAI ${status}: ${body.slice(0, 200)}`);
}

function parsed<T>(body: string): T {
  try {
    return JSON.parse(body) as T;
  } catch {
    throw new Error(`AssemblyAI: ${translate('Risposta non valida dal servizio di trascrizione')}`);
  }
}

function completed(answer: AssemblyTranscript, language: string): TranscriptionResult {
  let segments: TranscriptSegment[];
  if (Array.isArray(answer.utterances)) {
    segments = answer.utterances.map((utterance) => ({
      start: utterance.start / 1000,
      end: utterance.end / 1000,
      speaker: utterance.speaker,
      text: String(utterance.text ?? '').trim(),
    }));
  } else {
    const text = String(answer.text ?? '').trim();
    segments = text ? [{ start: 0, end: answer.audio_duration ?? 0, speaker: 'A', text }] : [];
  }
  segments = segments.filter((segment) => segment.text !== '');
  return {
    segments,
    duration: answer.audio_duration ?? segments.at(-1)?.end ?? 0,
    engine: 'AssemblyAI',
    language: answer.language_code || language,
  };
}

export async function transcribeAssemblyAI(
  bytes: Uint8Array, name: string, language: string, onProgress: ProgressReport, signal: CancelSignal,
): Promise<TranscriptionResult> {
  const base = `${TRANSCRIPTION_ENDPOINTS.assemblyai}/v2`;
  const authorization = getAppSettings().assemblyaiKey.trim();
  onProgress({ phase: 'upload', pct: 0, detail: name });
  const upload = await httpBinary('POST', `${base}/upload`, { authorization, 'Content-Type': 'application/octet-stream' }, bytes);
  const uploadBody = decoder.decode(upload.bytes);
  if (upload.status === 401) throw new Error(INVALID_KEY);
  if (upload.status >= 300) throw failure(upload.status, uploadBody);
  const { upload_url } = parsed<{ upload_url: string }>(uploadBody);

  const request: Record<string, unknown> = { audio_url: upload_url, speaker_labels: true, punctuate: true, format_text: true };
  if (language && language !== 'auto') request.language_code = primaryLanguage(language);
  else request.language_detection = true;
  const created = await httpRequest('POST', `${base}/transcript`, { authorization, 'Content-Type': 'application/json' }, JSON.stringify(request));
  if (created.status >= 300) throw failure(created.status, created.body);
  const { id } = parsed<{ id: string }>(created.body);

  const pollingSince = Date.now();
  for (let poll = 0; ; poll++) {
    failIfCancelled(signal);
    if (Date.now() - pollingSince >= POLL_LIMIT_MS) throw new Error('AssemblyAI: timeout');
    await cancellableWait(poll < SHORT_POLLS ? SHORT_WAIT_MS : LONG_WAIT_MS, signal);
    const answer = await httpRequest('GET', `${base}/transcript/${encodeURIComponent(id)}`, { authorization });
    if (answer.status >= 300) throw failure(answer.status, answer.body);
    const transcript = parsed<AssemblyTranscript>(answer.body);
    if (transcript.status === 'error') throw new Error(`AssemblyAI: ${transcript.error ?? ''}`);
    if (transcript.status === 'completed') return completed(transcript, language);
    if (transcript.status !== 'queued' && transcript.status !== 'processing') throw new Error(`AssemblyAI: ${transcript.status}`);
    onProgress({ phase: 'transcribe', pct: Math.min(95, 10 + 4 * poll), detail: transcript.status === 'queued' ? translate('in coda') : translate('in elaborazione') });
  }
}

// The transcription engines in display order, what each still needs, and the dispatcher that
// reads a recording and hands it to the chosen one.
import { getAppSettings } from '../../document/settings';
import { i18nMark, translate } from '../../i18n';
import type { AudioSource } from './audioFiles';
import { transcribeAssemblyAI } from './assemblyai';
import { transcribeDeepgram } from './deepgram';
import { groqKey, openaiAudioKey } from './keys';
import { decodePcm } from './pcm';
import { failIfCancelled, type CancelSignal, type ProgressReport, type TranscriptionResult } from './types';
import { transcribeWithWhisperService } from './whisperService';

export type EngineId = 'whisper-local' | 'groq' | 'assemblyai' | 'deepgram' | 'server' | 'openai';

export interface TranscriptionEngine {
  id: EngineId;
  /** Italian key; product names stay as they are. */
  name: string;
  description: string;
  price: string;
  speakers: boolean;
  offline: boolean;
}

export const ENGINES: readonly TranscriptionEngine[] = [
  {
    id: 'whisper-local', name: i18nMark('Whisper nell’app'),
    description: i18nMark('Funziona senza connessione dopo aver scaricato il modello. Più lento, soprattutto su Linux.'),
    price: i18nMark('gratis'), speakers: false, offline: true,
  },
  {
    id: 'groq', name: 'Groq Whisper',
    description: i18nMark('Whisper large-v3-turbo, molto veloce. L’audio è diviso in pezzi automaticamente.'),
    price: i18nMark('gratis con chiave'), speakers: false, offline: false,
  },
  {
    id: 'assemblyai', name: 'AssemblyAI',
    description: i18nMark('Riconosce chi parla (intervistatore e intervistato). Crediti gratuiti alla registrazione.'),
    price: i18nMark('crediti gratuiti'), speakers: true, offline: false,
  },
  {
    id: 'deepgram', name: 'Deepgram',
    description: i18nMark('Riconosce chi parla, molto veloce. Crediti gratuiti alla registrazione.'),
    price: i18nMark('crediti gratuiti'), speakers: true, offline: false,
  },
  {
    id: 'server', name: i18nMark('Server Whisper locale'),
    description: i18nMark('Un server compatibile con OpenAI sul tuo computer o in rete (whisper.cpp, faster-whisper-server, LocalAI).'),
    price: i18nMark('gratis'), speakers: false, offline: true,
  },
  {
    id: 'openai', name: 'OpenAI',
    description: i18nMark('gpt-4o-transcribe / Whisper di OpenAI.'),
    price: i18nMark('a pagamento'), speakers: false, offline: false,
  },
];

export function engineById(id: string): TranscriptionEngine | undefined {
  return ENGINES.find((engine) => engine.id === id);
}

export const SERVER_EXAMPLE = 'http://127.0.0.1:8080/v1';

/** What the engine still needs before it can run (an Italian key), or null. */
export function engineReady(engineId: string): string | null {
  const settings = getAppSettings();
  if (engineId === 'groq' && !groqKey()) return i18nMark('Serve una chiave Groq (gratuita): https://console.groq.com/keys → API Keys.');
  if (engineId === 'openai' && !openaiAudioKey()) return i18nMark('Serve una chiave OpenAI.');
  if (engineId === 'assemblyai' && !settings.assemblyaiKey.trim()) return i18nMark('Serve una chiave AssemblyAI (gratuita alla registrazione).');
  if (engineId === 'deepgram' && !settings.deepgramKey.trim()) return i18nMark('Serve una chiave Deepgram (gratuita alla registrazione).');
  if (engineId === 'server' && !/^https?:\/\//.test(settings.sttServerUrl.trim())) return i18nMark('Indica l’indirizzo del server (es. http://127.0.0.1:8080/v1).');
  return null;
}

export const UNDECODABLE_FOR_LOCAL = i18nMark('Questo formato audio non si può leggere qui: convertilo in MP3, M4A o WAV, oppure usa AssemblyAI o Deepgram.');

export async function transcribeAudio(
  source: AudioSource, language: string, engineId: string, onProgress: ProgressReport, signal: CancelSignal,
): Promise<TranscriptionResult> {
  onProgress({ phase: 'read', pct: 0 });
  const bytes = await source.bytes();
  failIfCancelled(signal);
  if (engineId === 'assemblyai') return transcribeAssemblyAI(bytes, source.name, language, onProgress, signal);
  if (engineId === 'deepgram') return transcribeDeepgram(bytes, source.name, source.mime, language, onProgress);
  onProgress({ phase: 'decode', pct: 0 });
  const pcm = await decodePcm(bytes);
  if (engineId === 'whisper-local') {
    if (!pcm) throw new Error(UNDECODABLE_FOR_LOCAL);
    const { transcribeLocal } = await import('./whisperLocal');
    return transcribeLocal(pcm, language, onProgress, signal);
  }
  if (engineId !== 'groq' && engineId !== 'openai' && engineId !== 'server') throw new Error(translate('Servizio di trascrizione sconosciuto: {id}', { id: engineId }));
  return transcribeWithWhisperService({ service: engineId, pcm, bytes, name: source.name, mime: source.mime, language, onProgress, signal });
}

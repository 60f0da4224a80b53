// Whisper inside the page: transformers.js loaded on first use, model files fetched once by
// the shell into its models folder and read back through the asset protocol.
import wasmUrl from 'onnxruntime-web/ort-wasm-simd-threaded.asyncify.wasm?url';
import wasmFactoryUrl from 'onnxruntime-web/ort-wasm-simd-threaded.asyncify.mjs?url';
import { getAppSettings } from '../../document/settings';
import { translate } from '../../i18n';
import { convertFileSrc, invoke, listen } from '../../shell/bridge';
import { isDesktopApp } from '../../shell/platform';
import { isChromiumAgent, MODEL_HUB_PREFIX, WHISPER_LANGUAGE_NAMES, whisperRepository } from './models';
import { chunkPcm, durationOf, SAMPLE_RATE } from './pcm';
import {
  failIfCancelled, primaryLanguage, type CancelSignal, type ProgressReport, type TranscriptionResult, type TranscriptSegment,
} from './types';

type Transformers = typeof import('@huggingface/transformers');
type Device = 'webgpu' | 'wasm';

interface AsrOutput {
  text: string;
  chunks?: { text: string; timestamp: [number | null, number | null] }[];
}
type Asr = (audio: Float32Array, options: Record<string, unknown>) => Promise<AsrOutput | AsrOutput[]>;

export interface LoadedWhisper {
  model: string;
  asr: Asr;
  device: Device;
}

let library: Promise<Transformers> | null = null;
let cached: LoadedWhisper | null = null;

interface ModelProgress {
  url: string;
  loaded: number;
  total: number;
}

/** Hub addresses go to the shell, which downloads each file once; the rest to the page's fetch. */
export async function shellFetch(input: string | URL, init?: RequestInit): Promise<Response> {
  const url = String(input);
  if (!url.startsWith(MODEL_HUB_PREFIX)) return fetch(input, init);
  try {
    const path = await invoke<string>('model_fetch', { url });
    return await fetch(convertFileSrc(path));
  } catch (error) {
    // A missing optional file must look absent to the library, not broken.
    const status = /HTTP (\d{3})/.exec(String((error as Error)?.message ?? error));
    if (status) return new Response(null, { status: Number(status[1]) });
    throw error;
  }
}

function loadLibrary(): Promise<Transformers> {
  library ??= import('@huggingface/transformers').then((lib) => {
    lib.env.allowLocalModels = false;
    lib.env.remoteHost = MODEL_HUB_PREFIX;
    lib.env.useWasmCache = false;
    const wasm = lib.env.backends.onnx.wasm;
    if (wasm) {
      wasm.wasmPaths = { wasm: wasmUrl, mjs: wasmFactoryUrl };
      wasm.numThreads = 1;
      wasm.proxy = isChromiumAgent();
    }
    if (isDesktopApp()) {
      lib.env.useBrowserCache = false;
      lib.env.fetch = shellFetch;
    }
    return lib;
  });
  return library;
}

async function chooseDevice(): Promise<Device> {
  const gpu = (globalThis.navigator as { gpu?: { requestAdapter(): Promise<unknown> } } | undefined)?.gpu;
  if (!isChromiumAgent() || !gpu) return 'wasm';
  try {
    return (await gpu.requestAdapter()) ? 'webgpu' : 'wasm';
  } catch {
    return 'wasm';
  }
}

const megabytes = (bytes: number) => Math.round(bytes / 1_000_000);

function progressReporter(onProgress: ProgressReport) {
  const files = new Map<string, { loaded: number; total: number }>();
  return (file: string, loaded: number, total: number) => {
    files.set(file, { loaded, total });
    let sumLoaded = 0;
    let sumTotal = 0;
    for (const entry of files.values()) {
      sumLoaded += entry.loaded;
      sumTotal += entry.total;
    }
    onProgress({
      phase: 'model',
      pct: sumTotal > 0 ? (100 * sumLoaded) / sumTotal : 0,
      detail: `${megabytes(sumLoaded)} / ${megabytes(sumTotal)} MB`,
    });
  };
}

export async function loadWhisperModel(modelId: string, onProgress: ProgressReport): Promise<LoadedWhisper> {
  if (cached?.model === modelId) return cached;
  const lib = await loadLibrary();
  const device = await chooseDevice();
  const report = progressReporter(onProgress);
  const stopListening = isDesktopApp()
    ? await listen('scriptor://model-progress', (payload) => {
      const { url, loaded, total } = payload as ModelProgress;
      report(url, loaded, total || loaded);
    })
    : null;
  try {
    const asr = await lib.pipeline('automatic-speech-recognition', whisperRepository(modelId), {
      device,
      dtype: device === 'webgpu' ? { encoder_model: 'fp32', decoder_model_merged: 'q4' } : 'q8',
      progress_callback: isDesktopApp()
        ? undefined
        : (info: { status: string; file?: string; loaded?: number; total?: number }) => {
          if (info.status === 'progress' && info.file) report(info.file, info.loaded ?? 0, info.total ?? 0);
        },
    });
    cached = { model: modelId, asr: asr as unknown as Asr, device };
    return cached;
  } finally {
    stopListening?.();
  }
}

/** Forgets the loaded model, then empties the shell's models folder. */
export async function clearModels(): Promise<void> {
  cached = null;
  if (isDesktopApp()) await invoke('models_clear');
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export async function transcribeLocal(
  pcm: Float32Array, language: string, onProgress: ProgressReport, signal: CancelSignal,
): Promise<TranscriptionResult> {
  onProgress({ phase: 'model', pct: 0 });
  const modelId = getAppSettings().whisperModel;
  const { asr, device } = await loadWhisperModel(modelId, onProgress);
  const pieces = chunkPcm(pcm, isChromiumAgent() ? 300 : 30);
  const languageName = language && language !== 'auto' ? WHISPER_LANGUAGE_NAMES[primaryLanguage(language)] : undefined;
  const segments: TranscriptSegment[] = [];
  for (const [index, piece] of pieces.entries()) {
    failIfCancelled(signal);
    onProgress({ phase: 'transcribe', pct: (index / pieces.length) * 100, detail: translate('pezzo {i} di {n}', { i: index + 1, n: pieces.length }) });
    await pause(30);
    const answer = await asr(piece.data, {
      chunk_length_s: 30,
      stride_length_s: 5,
      return_timestamps: true,
      task: 'transcribe',
      ...(languageName ? { language: languageName } : {}),
    });
    const output = Array.isArray(answer) ? answer[0] : answer;
    const pieceSeconds = piece.data.length / SAMPLE_RATE;
    const chunks = output.chunks ?? [{ text: output.text, timestamp: [0, null] as [number | null, number | null] }];
    for (const chunk of chunks) {
      const text = chunk.text.trim();
      if (!text) continue;
      const [start, end] = chunk.timestamp;
      segments.push({ start: piece.start + (start ?? 0), end: piece.start + (end ?? pieceSeconds), text });
    }
  }
  onProgress({ phase: 'transcribe', pct: 100 });
  return {
    segments,
    duration: durationOf(pcm),
    engine: `Whisper ${modelId} (${device === 'webgpu' ? 'GPU' : 'CPU'}, ${translate('nell’app')})`,
    language,
  };
}

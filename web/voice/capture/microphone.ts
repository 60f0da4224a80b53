// The microphone as 32 ms frames: the page's capture routed through a script processor into a
// silent output, so that the audio callback runs without anything being played.
import { i18nMark } from '../../i18n';
import { createFramePipeline, type AudioFrame, type FrameOptions } from './frames';

export type { AudioFrame, FrameOptions } from './frames';

export interface MicrophoneCapture {
  /** Every frame so far, in order; still readable after `stop`. */
  frames: AudioFrame[];
  /** Ends the current speech segment now. */
  flush(): void;
  /** Releases the microphone; answers the kept samples (empty without `keepAll`). Only the first call acts. */
  stop(): Promise<Float32Array>;
}

const BUFFER_SAMPLES = 4096;

export const MICROPHONE_MISSING = i18nMark('Il microfono non è disponibile su questo computer');
export const MICROPHONE_DENIED = i18nMark('Accesso al microfono negato: consentilo a Scriptor nelle impostazioni del sistema (su Mac: Privacy e sicurezza → Microfono)');
export const NO_MICROPHONE_FOUND = i18nMark('Nessun microfono trovato');

type AudioContextClass = typeof AudioContext;

function audioContextClass(): AudioContextClass | undefined {
  return globalThis.AudioContext ?? (globalThis as { webkitAudioContext?: AudioContextClass }).webkitAudioContext;
}

export function hasMicrophone(): boolean {
  return typeof navigator !== 'undefined' && typeof navigator.mediaDevices?.getUserMedia === 'function' && audioContextClass() !== undefined;
}

// With no capture device at all this web view refuses the constraints (OverconstrainedError)
// where other engines say NotFoundError: both mean there is no microphone.
function captureError(error: unknown): Error {
  const name = (error as { name?: unknown } | null)?.name;
  if (name === 'NotAllowedError' || name === 'SecurityError' || name === 'PermissionDeniedError') return new Error(MICROPHONE_DENIED);
  if (name === 'NotFoundError' || name === 'OverconstrainedError' || name === 'DevicesNotFoundError') return new Error(NO_MICROPHONE_FOUND);
  return error instanceof Error ? error : new Error(String(error));
}

async function openStream(): Promise<MediaStream> {
  try {
    return await navigator.mediaDevices.getUserMedia({
      audio: { channelCount: 1, echoCancellation: true, noiseSuppression: true, autoGainControl: true },
    });
  } catch (error) {
    throw captureError(error);
  }
}

const stopTracks = (stream: MediaStream) => stream.getTracks().forEach((track) => track.stop());

export async function captureMicrophone(options: FrameOptions = {}): Promise<MicrophoneCapture> {
  const Context = audioContextClass();
  if (!hasMicrophone() || !Context) throw new Error(MICROPHONE_MISSING);
  const stream = await openStream();
  let context: AudioContext | null = null;
  try {
    context = new Context();
    if (context.state === 'suspended') await context.resume();
    const source = context.createMediaStreamSource(stream);
    const processor = context.createScriptProcessor(BUFFER_SAMPLES, 1, 1);
    const silence = context.createGain();
    silence.gain.value = 0;
    const pipeline = createFramePipeline(context.sampleRate, options);
    processor.onaudioprocess = (event) => pipeline.push(event.inputBuffer.getChannelData(0));
    source.connect(processor);
    processor.connect(silence);
    silence.connect(context.destination);
    const opened = context;
    let stopped: Promise<Float32Array> | null = null;
    return {
      frames: pipeline.frames,
      flush: () => pipeline.flush(),
      stop() {
        stopped ??= (async () => {
          const kept = pipeline.finish();
          processor.onaudioprocess = null;
          source.disconnect();
          processor.disconnect();
          silence.disconnect();
          stopTracks(stream);
          await opened.close().catch(() => undefined);
          return kept;
        })();
        return stopped;
      },
    };
  } catch (error) {
    // A start that fails half-way leaves no open device behind.
    stopTracks(stream);
    await context?.close().catch(() => undefined);
    throw captureError(error);
  }
}

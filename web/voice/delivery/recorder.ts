// The recorder of spoken answers (quiz and defence rehearsal): every frame kept for the
// delivery analysis, and the words recognised by the engine the settings choose.
import { i18nMark } from '../../i18n';
import { FRAME_SAMPLES, type AudioFrame } from '../capture/frames';
import { captureMicrophone } from '../capture/microphone';
import { dictationEngine, systemRecognizer, type SystemRecognition } from '../capture/recognition';
import { transcribeSegment } from '../capture/transcribeSegment';
import { SAMPLE_RATE } from '../transcription/pcm';
import { fillerPrimer } from './terms';

const SEARCH_SECONDS = 20;
const PROMPT_CHARACTERS = 400;
const LATE_RESULTS_MS = 600;

// The sample in the middle of the longest stretch of non-speech frames among frames
// first..last, or null when every one of them is speech.
function middleOfLongestQuiet(frames: readonly AudioFrame[], first: number, last: number): number | null {
  let best: { from: number; length: number } | null = null;
  let from = -1;
  for (let i = first; i <= last + 1; i++) {
    const quiet = i <= last && !frames[i].speech;
    if (quiet && from < 0) from = i;
    if (!quiet && from >= 0) {
      if (!best || i - from > best.length) best = { from, length: i - from };
      from = -1;
    }
  }
  return best && Math.floor((best.from + best.length / 2) * FRAME_SAMPLES);
}

/**
 * Pieces of at most `maxSeconds`, each cut in the middle of the longest silence of the 20 s
 * before its limit (at the limit when there is none); `frames` are those of the capture
 * that kept `pcm`.
 */
export function splitAtPauses(pcm: Float32Array, frames: readonly AudioFrame[], maxSeconds = 90): Float32Array[] {
  const pieces: Float32Array[] = [];
  let a = 0;
  for (let limit = a + Math.floor(maxSeconds * SAMPLE_RATE); limit < pcm.length; limit = a + Math.floor(maxSeconds * SAMPLE_RATE)) {
    const first = Math.max(Math.ceil(a / FRAME_SAMPLES) + 1, Math.ceil((limit - SEARCH_SECONDS * SAMPLE_RATE) / FRAME_SAMPLES));
    const last = Math.min(frames.length, Math.floor(limit / FRAME_SAMPLES)) - 1;
    const cut = middleOfLongestQuiet(frames, first, last) ?? limit;
    pieces.push(pcm.subarray(a, cut));
    a = cut;
  }
  pieces.push(pcm.subarray(a));
  return pieces;
}

/** What `stop` answers when there was speech but no engine to recognise it; the sound is still analysed. */
export const NO_RECOGNITION_NOTICE = i18nMark('Per capire le risposte a voce serve il riconoscimento della voce: collega Groq (gratuito) in Impostazioni → Voce');

export interface SpokenAnswer {
  transcript: string;
  frames: AudioFrame[];
  seconds: number;
  /** Shown instead of "nothing heard" when the words could not be recognised. */
  notice?: string;
}

export interface SpokenAnswerRecorder {
  cancel(): Promise<void>;
  stop(): Promise<SpokenAnswer>;
}

export interface RecorderOptions {
  /** Silences reading aloud before the microphone opens. */
  stopReading?: () => void;
}

const joinText = (before: string, text: string) => [before, text.trim()].filter(Boolean).join(' ');

async function recognisePieces(pcm: Float32Array, frames: readonly AudioFrame[], language: string, engine: 'groq' | 'openai', onPartial: (text: string) => void): Promise<string> {
  let text = '';
  for (const [i, piece] of splitAtPauses(pcm, frames).entries()) {
    const prompt = i === 0 ? fillerPrimer(language) : text.slice(-PROMPT_CHARACTERS);
    text = joinText(text, await transcribeSegment(piece, language, prompt, engine));
    onPartial(text);
  }
  return text;
}

/** Starts listening; fails with the capture's message when the microphone cannot open. */
export async function recordSpokenAnswer(
  language: string,
  onFrame: (frame: AudioFrame) => void,
  onPartial: (text: string) => void,
  options: RecorderOptions = {},
): Promise<SpokenAnswerRecorder> {
  options.stopReading?.();
  const engine = dictationEngine();
  const capture = await captureMicrophone({ keepAll: true, onFrame });
  let heard = '';
  let recognitionError: string | null = null;
  let recognizer: SystemRecognition | null = null;
  if (engine === 'system') {
    recognizer = systemRecognizer(language, (text, isFinal) => {
      if (isFinal) heard = joinText(heard, text);
      onPartial(isFinal ? heard : joinText(heard, text));
    }, (message) => { recognitionError = message; }, () => undefined);
  }

  return {
    async cancel() {
      recognizer?.stop();
      await capture.stop();
    },
    async stop() {
      recognizer?.stop();
      const pcm = await capture.stop();
      const frames = capture.frames;
      const seconds = pcm.length / SAMPLE_RATE;
      if (!frames.some((frame) => frame.speech)) return { transcript: '', frames, seconds };
      if (engine === null) return { transcript: '', frames, seconds, notice: NO_RECOGNITION_NOTICE };
      if (engine === 'system') {
        await new Promise((resolve) => setTimeout(resolve, LATE_RESULTS_MS));
        if (!heard && recognitionError) throw new Error(recognitionError);
        return { transcript: heard, frames, seconds };
      }
      return { transcript: await recognisePieces(pcm, frames, language, engine, onPartial), frames, seconds };
    },
  };
}

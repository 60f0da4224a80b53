// Speaking one text with the chosen engine: the system's voices or OpenAI's audio.
import { getAppSettings } from '../../document/settings';
import { i18nMark } from '../../i18n';
import { openaiSpeech, takePrefetchedSpeech } from './openaiSpeech';
import { pickSystemVoice, speechPitch, speechRate, speechSynthesisOf, voiceSample, type SystemVoice } from './voices';

export interface SpeechHandle {
  /** Settles when the text has been spoken or cancelled; fails with the reason speech failed. */
  done: Promise<void>;
  pause(): void;
  resume(): void;
  cancel(): void;
}

export const NO_SYSTEM_VOICE = i18nMark(
  'Nessuna voce del sistema per questa lingua: installane una (su Mac: Impostazioni di Sistema → Accessibilità → Contenuti letti) oppure scegli OpenAI in Impostazioni → Voce',
);

interface Settler {
  done: Promise<void>;
  settled: () => boolean;
  resolve: () => void;
  reject: (error: unknown) => void;
}

function settler(): Settler {
  let settled = false;
  let resolveDone!: () => void;
  let rejectDone!: (error: unknown) => void;
  const done = new Promise<void>((resolve, reject) => {
    resolveDone = resolve;
    rejectDone = reject;
  });
  return {
    done,
    settled: () => settled,
    resolve: () => {
      if (!settled) (settled = true), resolveDone();
    },
    reject: (error) => {
      if (!settled) (settled = true), rejectDone(error instanceof Error ? error : new Error(String(error)));
    },
  };
}

function speakWithOpenai(text: string, language: string): SpeechHandle {
  const outcome = settler();
  const signal = { cancelled: false };
  let player: HTMLAudioElement | null = null;
  // Paused before the audio has arrived: it waits for the resume.
  let paused = false;
  let address = '';
  const release = () => {
    if (address) URL.revokeObjectURL(address);
    address = '';
  };
  const playbackFailed = () => {
    release();
    outcome.reject(new Error(i18nMark('Impossibile riprodurre l’audio')));
  };
  const play = () => void player?.play().catch(playbackFailed);
  void (takePrefetchedSpeech(text, language) ?? openaiSpeech(text, language, signal))
    .then((audio) => {
      if (signal.cancelled) return outcome.resolve();
      address = URL.createObjectURL(audio);
      player = new Audio(address);
      player.onended = () => {
        release();
        outcome.resolve();
      };
      player.onerror = playbackFailed;
      if (!paused) play();
    })
    .catch((error: unknown) => (signal.cancelled ? outcome.resolve() : outcome.reject(error)));
  return {
    done: outcome.done,
    pause: () => {
      paused = true;
      player?.pause();
    },
    resume: () => {
      paused = false;
      play();
    },
    cancel: () => {
      signal.cancelled = true;
      player?.pause();
      release();
      outcome.resolve();
    },
  };
}

// The web view may drop an utterance nobody refers to before it has been spoken.
const speaking = new Set<SpeechSynthesisUtterance>();

function systemVoiceObject(synthesis: SpeechSynthesis, voice: SystemVoice): SpeechSynthesisVoice | null {
  return synthesis.getVoices().find((v) => v.name === voice.name && v.voiceURI === voice.uri && v.lang === voice.lang) ?? null;
}

function speakWithSystem(text: string, language: string): SpeechHandle {
  const outcome = settler();
  const synthesis = speechSynthesisOf();
  if (!synthesis) {
    outcome.reject(new Error(i18nMark('Questo sistema non ha voci per la lettura: scegli OpenAI in Impostazioni → Voce')));
    return { done: outcome.done, pause: () => undefined, resume: () => undefined, cancel: () => undefined };
  }
  void pickSystemVoice(language).then((voice) => {
    if (outcome.settled()) return;
    if (!voice) return outcome.reject(new Error(NO_SYSTEM_VOICE));
    const utterance = new SpeechSynthesisUtterance(text);
    utterance.voice = systemVoiceObject(synthesis, voice);
    utterance.lang = voice.lang;
    utterance.rate = speechRate();
    utterance.pitch = speechPitch();
    const finish = (error?: string) => {
      speaking.delete(utterance);
      if (error && error !== 'interrupted' && error !== 'canceled') outcome.reject(new Error(error));
      else outcome.resolve();
    };
    utterance.onend = () => finish();
    utterance.onerror = (event) => finish(event.error || 'error');
    speaking.add(utterance);
    // Spoken from the task that ended the previous utterance (a reading going on from its end
    // event), WebKitGTK plays the new one but never ends it: speak from a task of its own.
    setTimeout(() => {
      if (outcome.settled()) speaking.delete(utterance);
      else synthesis.speak(utterance);
    }, 0);
  }, outcome.reject);
  return {
    done: outcome.done,
    pause: () => synthesis.pause(),
    resume: () => synthesis.resume(),
    cancel: () => {
      // A cancelled utterance does not always report it: the handle settles at once.
      outcome.resolve();
      synthesis.cancel();
      speaking.clear();
    },
  };
}

export function speak(text: string, language: string): SpeechHandle {
  return getAppSettings().ttsEngine === 'openai' ? speakWithOpenai(text, language) : speakWithSystem(text, language);
}

export function speakSample(language: string): SpeechHandle {
  return speak(voiceSample(language), language);
}

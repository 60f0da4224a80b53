// Which engine recognises the student's voice, the locale it is asked for, and the web view's
// own continuous recogniser where the page has one.
import { i18nMark } from '../../i18n';
import { getAppSettings } from '../../document/settings';
import { groqKey, openaiAudioKey } from '../transcription/keys';
import { primaryLanguage } from '../transcription/types';

export type RecognitionEngine = 'groq' | 'openai' | 'system';

interface RecognitionResultLike {
  isFinal: boolean;
  0: { transcript: string };
}

interface RecognitionEventLike {
  resultIndex: number;
  results: ArrayLike<RecognitionResultLike>;
}

interface RecognizerLike {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  onresult: ((event: RecognitionEventLike) => void) | null;
  onerror: ((event: { error: string }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
}

type RecognizerClass = new () => RecognizerLike;

function recognizerClass(): RecognizerClass | undefined {
  const page = globalThis as { SpeechRecognition?: RecognizerClass; webkitSpeechRecognition?: RecognizerClass };
  return page.SpeechRecognition ?? page.webkitSpeechRecognition;
}

export function hasSystemRecognizer(): boolean {
  return recognizerClass() !== undefined;
}

const ENGINE_READY: Record<RecognitionEngine, () => boolean> = {
  groq: () => groqKey() !== '',
  openai: () => openaiAudioKey() !== '',
  system: hasSystemRecognizer,
};

/** The engine the `sttEngine` setting asks for when it can run, else null; "auto" takes the first that can. */
export function dictationEngine(): RecognitionEngine | null {
  const chosen = getAppSettings().sttEngine;
  if (chosen === 'groq' || chosen === 'openai' || chosen === 'system') return ENGINE_READY[chosen]() ? chosen : null;
  return (['groq', 'openai', 'system'] as const).find((engine) => ENGINE_READY[engine]()) ?? null;
}

const LOCALES: Record<string, string> = {
  it: 'it-IT', en: 'en-US', de: 'de-DE', es: 'es-ES', fr: 'fr-FR', pt: 'pt-PT', ja: 'ja-JP', ru: 'ru-RU',
  ar: 'ar-SA', ko: 'ko-KR', nl: 'nl-NL', pl: 'pl-PL', sv: 'sv-SE', tr: 'tr-TR', el: 'el-GR', he: 'he-IL',
  hi: 'hi-IN', uk: 'uk-UA', cs: 'cs-CZ', ro: 'ro-RO', hu: 'hu-HU', da: 'da-DK', fi: 'fi-FI', nb: 'nb-NO', ca: 'ca-ES',
};

/** A full locale tag for a thesis language: its own region, the page's when the language matches, else the usual one. */
export function recognitionLocale(language: string): string {
  const chineseScript = /-(hant|hans)\b/i.test(language);
  if (language.includes('-') && !chineseScript) return language;
  const primary = primaryLanguage(language);
  const pageLanguage = typeof navigator === 'undefined' ? '' : navigator.language ?? '';
  if (pageLanguage && primaryLanguage(pageLanguage) === primary) return pageLanguage;
  if (primary === 'zh') return /-hant\b/i.test(language) ? 'zh-TW' : 'zh-CN';
  return LOCALES[primary] ?? primary;
}

export const SYSTEM_RECOGNIZER_MISSING = i18nMark('Il riconoscimento della voce del sistema non è disponibile qui: collega Groq (gratuito) in Impostazioni → Voce');

const RECOGNITION_DENIED = i18nMark('Accesso al microfono o al riconoscimento vocale negato: consentilo nelle impostazioni del sistema');

const RECOGNIZER_ERRORS: Record<string, string> = {
  'not-allowed': RECOGNITION_DENIED,
  'service-not-allowed': RECOGNITION_DENIED,
  network: i18nMark('Il riconoscimento del sistema richiede una connessione (o non è disponibile qui): prova Groq in Impostazioni → Voce'),
  'language-not-supported': i18nMark('Il riconoscimento del sistema non conosce questa lingua: usa Groq (gratuito) in Impostazioni → Voce'),
};

const IGNORED_ERRORS = new Set(['no-speech', 'aborted']);

export interface SystemRecognition {
  stop(): void;
}

/**
 * The web view's recogniser, continuous with interim results, started again after every
 * natural end until stopped or failed. Final texts come with `isFinal` true; the interim ones
 * joined, with false.
 */
export function systemRecognizer(
  language: string,
  onText: (text: string, isFinal: boolean) => void,
  onError: (message: string) => void,
  onEnd: () => void,
): SystemRecognition {
  const Recognizer = recognizerClass();
  if (!Recognizer) {
    onError(SYSTEM_RECOGNIZER_MISSING);
    onEnd();
    return { stop: () => undefined };
  }
  let stopped = false;
  let current: RecognizerLike | null = null;

  const start = () => {
    const recognizer = new Recognizer();
    current = recognizer;
    recognizer.lang = recognitionLocale(language);
    recognizer.continuous = true;
    recognizer.interimResults = true;
    recognizer.onresult = (event) => {
      const interim: string[] = [];
      for (let i = event.resultIndex; i < event.results.length; i++) {
        const result = event.results[i];
        if (result.isFinal) onText(result[0].transcript, true);
        else interim.push(result[0].transcript);
      }
      const joined = interim.join('');
      if (joined) onText(joined, false);
    };
    recognizer.onerror = (event) => {
      if (IGNORED_ERRORS.has(event.error)) return;
      stopped = true;
      onError(RECOGNIZER_ERRORS[event.error] ?? event.error);
    };
    recognizer.onend = () => {
      if (stopped) onEnd();
      else restart();
    };
    recognizer.start();
  };

  const restart = () => {
    try {
      start();
    } catch {
      onEnd();
    }
  };

  restart();
  return {
    stop() {
      stopped = true;
      try {
        current?.stop();
      } catch {
        onEnd();
      }
    },
  };
}

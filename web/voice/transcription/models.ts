// The Whisper models the page can run, and the folder of downloaded model files the shell keeps.
import { i18nMark } from '../../i18n';
import { invoke } from '../../shell/bridge';
import { isDesktopApp } from '../../shell/platform';

/** Model files come from here only; the shell refuses any other address. */
export const MODEL_HUB_PREFIX = 'https://huggingface.co/';

export const WHISPER_MODELS = [
  { id: 'tiny', label: i18nMark('Minimo (veloce, meno preciso)'), size: '≈ 45 MB' },
  { id: 'base', label: i18nMark('Base (consigliato)'), size: '≈ 80 MB' },
  { id: 'small', label: i18nMark('Piccolo (più preciso)'), size: '≈ 250 MB' },
  { id: 'large-v3-turbo', label: i18nMark('Grande turbo (il più preciso, lento senza GPU)'), size: '≈ 600 MB' },
] as const;

export const whisperRepository = (modelId: string) => `onnx-community/whisper-${modelId}`;

export const WHISPER_LANGUAGE_NAMES: Readonly<Record<string, string>> = {
  it: 'italian', en: 'english', de: 'german', es: 'spanish', fr: 'french', pt: 'portuguese', zh: 'chinese',
  ja: 'japanese', ru: 'russian', ar: 'arabic', nl: 'dutch', pl: 'polish', sv: 'swedish', tr: 'turkish',
  el: 'greek', he: 'hebrew', hi: 'hindi', uk: 'ukrainian', cs: 'czech', ro: 'romanian', hu: 'hungarian',
  da: 'danish', fi: 'finnish', no: 'norwegian', nb: 'norwegian', ca: 'catalan', ko: 'korean', sk: 'slovak',
  sl: 'slovenian', hr: 'croatian', bg: 'bulgarian', sr: 'serbian', lt: 'lithuanian', lv: 'latvian',
  et: 'estonian', fa: 'persian', id: 'indonesian', vi: 'vietnamese', th: 'thai', ms: 'malay',
};

/** Bytes in the models folder; 0 in a plain browser or when the shell cannot tell. */
export async function modelsSize(): Promise<number> {
  if (!isDesktopApp()) return 0;
  try {
    return Number(await invoke<number>('models_size')) || 0;
  } catch {
    return 0;
  }
}

export function isChromiumAgent(): boolean {
  const agent = globalThis.navigator?.userAgent ?? '';
  return agent.includes('Chrome/') || agent.includes('Edg/');
}

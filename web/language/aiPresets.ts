// Ready-made OpenAI-compatible services: each fills the base address and the model,
// never the key. Addresses and key pages are deployment settings.
import { i18nMark } from '../i18n';

export interface AiPreset {
  id: string;
  name: string;
  model: string;
  /** Italian, translated where shown */
  note: string;
  baseUrl: string;
  keyPage: string;
}

export const AI_PRESETS: readonly AiPreset[] = [
  {
    id: 'gemini',
    name: 'Google Gemini',
    model: 'gemini-2.5-flash',
    note: i18nMark('gratuito con una chiave di Google AI Studio, con limiti giornalieri'),
    baseUrl: 'https://generativelanguage.googleapis.com/v1beta/openai',
    keyPage: 'https://aistudio.google.com/apikey',
  },
  {
    id: 'groq',
    name: 'Groq',
    model: 'llama-3.3-70b-versatile',
    note: i18nMark('gratuito con una chiave, molto veloce'),
    baseUrl: 'https://api.groq.com/openai/v1',
    keyPage: 'https://console.groq.com/keys',
  },
  {
    id: 'openrouter',
    name: 'OpenRouter',
    model: 'meta-llama/llama-3.3-70b-instruct:free',
    note: i18nMark('modelli gratuiti contrassegnati «:free»'),
    baseUrl: 'https://openrouter.ai/api/v1',
    keyPage: 'https://openrouter.ai/keys',
  },
  {
    id: 'mistral',
    name: 'Mistral',
    model: 'mistral-small-latest',
    note: i18nMark('piano gratuito per sperimentare'),
    baseUrl: 'https://api.mistral.ai/v1',
    keyPage: 'https://console.mistral.ai/api-keys',
  },
  {
    id: 'ollama',
    name: 'Ollama',
    model: 'qwen2.5:7b',
    note: i18nMark('gratis e privato: il modello gira sul tuo computer (serve installare Ollama)'),
    baseUrl: 'http://localhost:11434/v1',
    keyPage: 'https://ollama.com/download',
  },
  {
    id: 'openai',
    name: 'OpenAI',
    model: 'gpt-4o-mini',
    note: i18nMark('a pagamento'),
    baseUrl: 'https://api.openai.com/v1',
    keyPage: 'https://platform.openai.com/api-keys',
  },
];

const withoutTrailingSlash = (url: string) => url.replace(/\/$/, '');

/** The preset whose base address is the one in use, compared without a trailing "/". */
export function selectedPreset(baseUrl: string): AiPreset | undefined {
  return AI_PRESETS.find((preset) => withoutTrailingSlash(preset.baseUrl) === withoutTrailingSlash(baseUrl));
}

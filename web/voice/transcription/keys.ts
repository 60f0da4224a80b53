// Keys of the speech services, shared by transcription and dictation: the audio key of its
// own, else the assistant's key when the assistant already talks to the same service.
import { getAppSettings } from '../../document/settings';

const GROQ_API_HOST = 'api.groq.com';
const OPENAI_API_HOST = 'api.openai.com';

function ownOrAssistantKey(own: string, host: string): string {
  const settings = getAppSettings();
  if (own.trim()) return own.trim();
  return settings.openaiBaseUrl.includes(host) ? settings.openaiKey.trim() : '';
}

export function groqKey(): string {
  return ownOrAssistantKey(getAppSettings().groqKey, GROQ_API_HOST);
}

export function openaiAudioKey(): string {
  return ownOrAssistantKey(getAppSettings().openaiAudioKey, OPENAI_API_HOST);
}

// The choice of transcription service and the fields the chosen one needs.
import { updateAppSettings, useAppSettings } from '../../document/settings';
import { ExternalLink, SettingInput } from '../../language/ServiceFields';
import { Field } from '../../ui/Modal';
import { useTranslate } from '../../i18n';
import { GROQ_CONSOLE_KEYS } from './endpoints';
import { ENGINES, SERVER_EXAMPLE } from './engines';
import { ModelPicker } from './ModelPicker';

const ASSEMBLYAI_DASHBOARD = 'https://www.assemblyai.com/dashboard';
const DEEPGRAM_CONSOLE = 'https://console.deepgram.com';

function EngineFields({ engine }: { engine: string }) {
  const t = useTranslate();
  switch (engine) {
    case 'whisper-local':
      return <ModelPicker />;
    case 'groq':
      return (
        <Field label={t('Chiave Groq')} hint={<>{t('Gratuita: la crei nella console di Groq, pagina «API Keys». È la stessa della dettatura.')} <ExternalLink href={GROQ_CONSOLE_KEYS}>{GROQ_CONSOLE_KEYS}</ExternalLink></>}>
          <SettingInput name="groqKey" kind="secret" placeholder="gsk_…" />
        </Field>
      );
    case 'openai':
      return (
        <Field label={t('Chiave OpenAI')}>
          <SettingInput name="openaiAudioKey" kind="secret" placeholder="sk-…" />
        </Field>
      );
    case 'assemblyai':
      return (
        <Field label={t('Chiave AssemblyAI')} hint={<>{t('Registrati su AssemblyAI e copia la chiave dalla tua dashboard.')} <ExternalLink href={ASSEMBLYAI_DASHBOARD}>{ASSEMBLYAI_DASHBOARD}</ExternalLink></>}>
          <SettingInput name="assemblyaiKey" kind="secret" />
        </Field>
      );
    case 'deepgram':
      return (
        <Field label={t('Chiave Deepgram')} hint={<>{t('Registrati su Deepgram e crea una chiave in «API Keys».')} <ExternalLink href={DEEPGRAM_CONSOLE}>{DEEPGRAM_CONSOLE}</ExternalLink></>}>
          <SettingInput name="deepgramKey" kind="secret" />
        </Field>
      );
    case 'server':
      return (
        <>
          <Field label={t('Indirizzo del server')} hint={t('Per esempio whisper.cpp avviato con «whisper-server --port 8080» risponde a {url}', { url: SERVER_EXAMPLE })}>
            <SettingInput name="sttServerUrl" kind="text" placeholder={SERVER_EXAMPLE} />
          </Field>
          <Field label={t('Modello')}>
            <SettingInput name="sttServerModel" kind="text" placeholder="whisper-1" />
          </Field>
          <Field label={t('Chiave (se serve)')}>
            <SettingInput name="sttServerKey" kind="secret" />
          </Field>
        </>
      );
    default:
      return null;
  }
}

export function TranscriptionSettings() {
  const t = useTranslate();
  const chosen = useAppSettings((state) => state.settings.transcribeEngine);
  return (
    <div className="transcription-settings">
      <span className="field-label">{t('Servizio di trascrizione')}</span>
      <div className="engine-cards" role="radiogroup">
        {ENGINES.map((engine) => (
          <button
            key={engine.id}
            type="button"
            role="radio"
            aria-checked={engine.id === chosen}
            className="engine-card"
            onClick={() => void updateAppSettings({ transcribeEngine: engine.id })}
          >
            <strong>{t(engine.name)}</strong>
            <span className="engine-tags">
              <span className="tag">{t(engine.price)}</span>
              {engine.speakers && <span className="tag">{t('chi parla')}</span>}
              {engine.offline && <span className="tag">{t('senza cloud')}</span>}
            </span>
            <span className="engine-description">{t(engine.description)}</span>
          </button>
        ))}
      </div>
      <EngineFields engine={chosen} />
    </div>
  );
}

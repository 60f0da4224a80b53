// The recognition half of the voice settings: the engine that understands the student's voice,
// its keys and the microphone test.
import { updateAppSettings, useAppSettings } from '../../document/settings';
import { i18nMark, useTranslate } from '../../i18n';
import { ExternalLink, SettingInput } from '../../language/ServiceFields';
import { Field } from '../../ui/Modal';
import { hasSystemRecognizer } from '../capture/recognition';
import { GROQ_CONSOLE_KEYS } from '../transcription/endpoints';
import { groqKey } from '../transcription/keys';
import { MicrophoneTest } from './MicrophoneTest';
import { EngineCards, OpenaiAudioKeyField, type EngineCard } from './VoiceFields';

const RECOGNITION_ENGINES = ['auto', 'groq', 'openai', 'system'];

function recognitionCards(): EngineCard[] {
  const system = hasSystemRecognizer();
  return [
    { id: 'auto', title: i18nMark('Automatico'), description: i18nMark('Groq se c’è la chiave, poi OpenAI, poi il riconoscimento del sistema.') },
    {
      id: 'groq',
      title: i18nMark('Whisper su Groq (gratuito, consigliato)'),
      description: i18nMark('Riconosce quasi 100 lingue e mette la punteggiatura. Serve una chiave gratuita di Groq; l’audio viene inviato a Groq per la trascrizione.'),
    },
    { id: 'openai', title: i18nMark('OpenAI'), description: i18nMark('Trascrizione di alta qualità in tutte le lingue, a pagamento.') },
    {
      id: 'system',
      title: i18nMark('Riconoscimento del sistema'),
      description: system
        ? i18nMark('Senza chiave. Il testo compare mentre parli; la punteggiatura si detta a voce («virgola», «punto», «a capo»).')
        : i18nMark('Non disponibile su questo computer.'),
      disabled: !system,
    },
  ];
}

function GroqKeyField() {
  const t = useTranslate();
  const own = useAppSettings((s) => s.settings.groqKey);
  const shared = useAppSettings(() => groqKey());
  return (
    <Field label={t('Chiave Groq')} hint={!own.trim() && shared ? t('Si usa la chiave Groq già inserita per l’assistente.') : undefined}>
      <SettingInput name="groqKey" kind="secret" placeholder="gsk_…" />
    </Field>
  );
}

export function RecognitionSettings() {
  const t = useTranslate();
  const stored = useAppSettings((s) => s.settings.sttEngine);
  const speechEngine = useAppSettings((s) => s.settings.ttsEngine);
  // An engine this version does not know works as "auto", and shows so.
  const chosen = RECOGNITION_ENGINES.includes(stored) ? stored : 'auto';
  return (
    <section>
      <h3>{t('Riconoscimento della voce')}</h3>
      <p className="field-hint">{t('Serve alla dettatura, alle risposte a voce dell’interrogazione e alla prova della discussione.')}</p>
      <EngineCards label={t('Riconoscimento della voce')} cards={recognitionCards()} chosen={chosen} onChoose={(id) => void updateAppSettings({ sttEngine: id })} />
      <GroqKeyField />
      <ExternalLink href={GROQ_CONSOLE_KEYS}>{t('Ottieni la chiave gratuita di Groq')}</ExternalLink>
      {chosen === 'openai' && speechEngine !== 'openai' && <OpenaiAudioKeyField />}
      <MicrophoneTest />
    </section>
  );
}

// The tab "Voce" of the thesis settings: the voices that read aloud, the recognition of the
// student's voice and the microphone test. Every change is stored at once.
import { updateAppSettings, useAppSettings, type AppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { i18nMark, useTranslate } from '../../i18n';
import { Field } from '../../ui/Modal';
import { OPENAI_VOICES, speechPitch, speechRate, speechSynthesisOf } from '../speech/voices';
import { RecognitionSettings } from './RecognitionSettings';
import { EngineCards, OpenaiAudioKeyField, type EngineCard } from './VoiceFields';
import { VoiceLanguageRow } from './VoiceLanguageRow';
import '../voice.css';

function speechCards(): EngineCard[] {
  return [
    {
      id: 'system',
      title: i18nMark('Voci del sistema (gratis)'),
      description: i18nMark('Funzionano senza connessione. Le lingue disponibili dipendono dalle voci installate sul computer: se ne possono aggiungere altre gratis.'),
      disabled: !speechSynthesisOf(),
    },
    {
      id: 'openai',
      title: i18nMark('Voci di OpenAI'),
      description: i18nMark('Voci naturali in tutte le lingue, maschili e femminili. Serve una chiave OpenAI (a pagamento, pochi centesimi per un capitolo); il testo letto viene inviato a OpenAI.'),
    },
  ];
}

type NumberSetting = 'ttsRate' | 'ttsPitch';

function Slider({ name, label, low, high, value }: { name: NumberSetting; label: string; low: number; high: number; value: number }) {
  return (
    <label className="field">
      <span className="field-label">{label}</span>
      <input type="range" min={low} max={high} step={0.1} value={value} onChange={(e) => void updateAppSettings({ [name]: Number(e.target.value) })} />
    </label>
  );
}

function SpeechVoice({ settings }: { settings: AppSettings }) {
  const t = useTranslate();
  const openai = settings.ttsEngine === 'openai';
  const gender = settings.ttsGender === 'male' ? 'male' : 'female';
  const voices = OPENAI_VOICES.filter((voice) => !voice.gender || voice.gender === gender);
  return (
    <>
      <Field label={t('Voce')}>
        <select value={gender} onChange={(e) => void updateAppSettings({ ttsGender: e.target.value })}>
          <option value="female">{t('Donna')}</option>
          <option value="male">{t('Uomo')}</option>
        </select>
      </Field>
      <Slider name="ttsRate" label={t('Velocità: {n}×', { n: speechRate().toFixed(1) })} low={0.6} high={1.8} value={speechRate()} />
      {!openai && <Slider name="ttsPitch" label={t('Tono: {n}', { n: speechPitch().toFixed(1) })} low={0.6} high={1.5} value={speechPitch()} />}
      {openai && (
        <>
          <Field label={t('Tipo di voce OpenAI')}>
            <select value={voices.some((v) => v.id === settings.ttsOpenaiVoice) ? settings.ttsOpenaiVoice : ''} onChange={(e) => void updateAppSettings({ ttsOpenaiVoice: e.target.value })}>
              {!voices.some((v) => v.id === settings.ttsOpenaiVoice) && <option value="" disabled>—</option>}
              {voices.map((voice) => (
                <option key={voice.id} value={voice.id}>{voice.id}</option>
              ))}
            </select>
          </Field>
          <OpenaiAudioKeyField />
        </>
      )}
    </>
  );
}

function ThesisVoices() {
  const t = useTranslate();
  const languages = useAppStore((s) => s.project?.meta.languages);
  const list = languages ? [languages.primary, ...languages.secondary.filter((l) => l !== languages.primary)] : ['it'];
  return (
    <section>
      <span className="field-label">{t('Voce per ogni lingua della tesi')}</span>
      {list.map((language) => (
        <VoiceLanguageRow key={language} language={language} />
      ))}
    </section>
  );
}

export function VoiceSettings() {
  const t = useTranslate();
  const settings = useAppSettings((s) => s.settings);
  return (
    <div className="voice-settings">
      <h3>{t('Lettura ad alta voce')}</h3>
      <p className="field-hint">
        {t('Seleziona un testo e scegli «Leggi» nella barra o nel menu del clic destro, oppure fai leggere il capitolo aperto o tutta la tesi. La frase letta si evidenzia nel foglio.')}
      </p>
      <EngineCards label={t('Lettura ad alta voce')} cards={speechCards()} chosen={settings.ttsEngine === 'openai' ? 'openai' : 'system'} onChoose={(id) => void updateAppSettings({ ttsEngine: id })} />
      <SpeechVoice settings={settings} />
      <ThesisVoices />
      <RecognitionSettings />
      <p className="field-hint">
        {t('Il giudizio sulle risposte e i consigli sulla discussione usano il servizio di IA dell’assistente di scrittura (scheda «Correttore e assistente»). Senza IA le domande si creano dal testo e l’analisi della voce funziona comunque.')}
      </p>
    </div>
  );
}

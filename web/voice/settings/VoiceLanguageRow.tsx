// One thesis language in the voice settings: the voice that reads it and a button to hear it.
import { useEffect, useRef, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { updateAppSettings, useAppSettings } from '../../document/settings';
import { i18nMark, translate, useTranslate } from '../../i18n';
import { languageName } from '../../language/languages';
import { isMac } from '../../shell/platform';
import { speakSample, type SpeechHandle } from '../speech/speak';
import { openaiVoice, systemVoices, type SystemVoice, type VoiceGender } from '../speech/voices';
import { primaryLanguage } from '../transcription/types';

const GENDER_WORD: Record<VoiceGender, string> = { female: i18nMark('donna'), male: i18nMark('uomo') };

function voiceLabel(voice: SystemVoice): string {
  const gender = voice.gender ? ` · ${translate(GENDER_WORD[voice.gender])}` : '';
  return `${voice.name}${gender}${voice.local ? '' : ` · ${translate('online')}`}`;
}

/** The language's system voices; null while the list is read. */
function useSystemVoices(language: string, wanted: boolean): SystemVoice[] | null {
  const [voices, setVoices] = useState<SystemVoice[] | null>(null);
  useEffect(() => {
    if (!wanted) return;
    let live = true;
    setVoices(null);
    void systemVoices(language).then((found) => live && setVoices(found));
    return () => {
      live = false;
    };
  }, [language, wanted]);
  return voices;
}

function SystemVoiceChoice({ language, voices }: { language: string; voices: SystemVoice[] }) {
  const t = useTranslate();
  const primary = primaryLanguage(language);
  const stored = useAppSettings((s) => {
    const key: unknown = s.settings.ttsVoices[primary];
    return typeof key === 'string' ? key : '';
  });
  const gender: VoiceGender = useAppSettings((s) => (s.settings.ttsGender === 'male' ? 'male' : 'female'));
  const fitting = voices.filter((v) => !v.gender || v.gender === gender);
  const others = voices.filter((v) => v.gender && v.gender !== gender);
  const choose = (key: string) => {
    const { ttsVoices } = useAppSettings.getState().settings;
    const { [primary]: _dropped, ...rest } = ttsVoices;
    void updateAppSettings({ ttsVoices: key ? { ...rest, [primary]: key } : rest });
  };
  return (
    <select aria-label={t('Voce per {language}', { language: languageName(language) })} value={stored} onChange={(e) => choose(e.target.value)}>
      <option value="">{t('Automatica ({gender})', { gender: t(GENDER_WORD[gender]) })}</option>
      {fitting.map((voice) => (
        <option key={voice.key} value={voice.key}>{voiceLabel(voice)}</option>
      ))}
      {others.map((voice) => (
        <option key={voice.key} value={voice.key}>{`${voice.name} · ${t(GENDER_WORD[voice.gender!])}`}</option>
      ))}
    </select>
  );
}

function NoSystemVoice() {
  const t = useTranslate();
  return (
    <span className="voice-language-missing">
      {t('Nessuna voce del sistema per questa lingua.')}{' '}
      {isMac()
        ? t('Aggiungila in Impostazioni di Sistema → Accessibilità → Contenuti letti → Voce di sistema → Gestisci voci.')
        : t('Aggiungila nelle impostazioni Voce del sistema operativo, oppure usa OpenAI.')}
    </span>
  );
}

function SampleButton({ language, disabled }: { language: string; disabled: boolean }) {
  const t = useTranslate();
  const [error, setError] = useState<string | null>(null);
  const [playing, setPlaying] = useState(false);
  const handle = useRef<SpeechHandle | null>(null);
  useEffect(() => () => handle.current?.cancel(), []);
  const toggle = () => {
    if (handle.current) {
      handle.current.cancel();
      return;
    }
    setError(null);
    const speech = speakSample(language);
    handle.current = speech;
    setPlaying(true);
    speech.done
      .catch((e: unknown) => setError(e instanceof Error ? e.message : String(e)))
      .finally(() => {
        if (handle.current === speech) handle.current = null;
        setPlaying(false);
      });
  };
  return (
    <>
      <button type="button" className="button small" aria-pressed={playing} disabled={disabled} onClick={toggle}>
        {t('Prova')}
      </button>
      {error && <span className="voice-test-result is-error">{translate(error)}</span>}
    </>
  );
}

export function VoiceLanguageRow({ language }: { language: string }) {
  const engine = useAppSettings((s) => s.settings.ttsEngine);
  const openaiChoice = useAppSettings(() => openaiVoice());
  const system = engine !== 'openai';
  const voices = useSystemVoices(language, system);
  return (
    <div className="voice-language-row">
      <span className="voice-language-name">{languageName(language)}</span>
      {!system && <span>{`OpenAI · ${openaiChoice}`}</span>}
      {system && voices === null && <Loader2 size={14} className="spin" aria-hidden />}
      {system && voices && (voices.length > 0 ? <SystemVoiceChoice language={language} voices={voices} /> : <NoSystemVoice />)}
      <SampleButton language={language} disabled={system && (voices === null || voices.length === 0)} />
    </div>
  );
}

// The read-aloud half of the voice status strip: what is read and the reading's controls, or the
// error that ended it.
import { Pause, Play, Settings, SkipBack, SkipForward, Square, X } from 'lucide-react';
import { i18nMark, translate, useTranslate } from '../../i18n';
import { ToolButton } from '../../editor/ToolButton';
import { openVoiceSettings } from './ReadAloudButton';
import { skipSentence, stopReadAloud, toggleReadAloudPause } from './ui/readAloud';
import { useReadAloud } from './ui/readAloudStore';

const SCOPE_TEXT = {
  selection: i18nMark('Lettura della selezione'),
  thesis: i18nMark('Lettura della tesi'),
  chapter: i18nMark('Lettura del capitolo'),
};

export function VoiceSettingsButton() {
  const t = useTranslate();
  return (
    <ToolButton title={t('Impostazioni della voce')} onRun={openVoiceSettings}>
      <Settings size={14} aria-hidden />
    </ToolButton>
  );
}

/** An error of the strip with the settings and a close button. */
export function StripError({ message, onClose }: { message: string; onClose: () => void }) {
  const t = useTranslate();
  return (
    <div className="voice-status is-error" role="status">
      <span className="voice-status-error">{translate(message)}</span>
      <VoiceSettingsButton />
      <ToolButton title={t('Chiudi')} onRun={onClose}>
        <X size={14} aria-hidden />
      </ToolButton>
    </div>
  );
}

export function ReadAloudStatus() {
  const t = useTranslate();
  const state = useReadAloud();
  if (!state.active) {
    return state.error ? <StripError message={state.error} onClose={() => useReadAloud.setState({ error: null })} /> : null;
  }
  const place = state.total > 0 ? ` · ${state.index + 1}/${state.total}` : '';
  return (
    <div className="voice-status" role="status">
      <span className="voice-status-text">
        <strong>{t(SCOPE_TEXT[state.scope ?? 'chapter'])}</strong> {state.chapterTitle}
        {place}
      </span>
      <ToolButton title={t('Frase precedente')} onRun={() => skipSentence(-1)}>
        <SkipBack size={14} aria-hidden />
      </ToolButton>
      <ToolButton title={state.paused ? t('Riprendi') : t('Pausa')} onRun={toggleReadAloudPause}>
        {state.paused ? <Play size={14} aria-hidden /> : <Pause size={14} aria-hidden />}
      </ToolButton>
      <ToolButton title={t('Frase successiva')} onRun={() => skipSentence(1)}>
        <SkipForward size={14} aria-hidden />
      </ToolButton>
      <ToolButton title={t('Ferma')} onRun={() => stopReadAloud()}>
        <Square size={14} aria-hidden />
      </ToolButton>
      <VoiceSettingsButton />
    </div>
  );
}

// The dictation half of the voice status strip: what dictation hears and does, or its error.
import { Loader2, Mic, Square } from 'lucide-react';
import { translate, useTranslate } from '../../i18n';
import { ToolButton } from '../../editor/ToolButton';
import { StripError } from '../reading/ReadAloudStatus';
import { stopDictation } from './ui/dictation';
import { useDictation } from './ui/dictationStore';

const ICON_SMALLEST = 12;
const ICON_GROWTH = 10;

export function DictationStatus() {
  const t = useTranslate();
  const state = useDictation();
  if (!state.active) {
    return state.error ? <StripError message={state.error} onClose={() => useDictation.setState({ error: null })} /> : null;
  }
  const hint = state.interim
    ? `«${state.interim}»`
    : state.busy > 0
      ? t('Trascrivo…')
      : state.engine === 'system'
        ? t('Parla: il testo compare mentre parli')
        : t('Parla: il testo compare a ogni pausa');
  return (
    <div className="voice-status is-dictating" role="status">
      <Mic size={ICON_SMALLEST + Math.round(ICON_GROWTH * state.level)} className="voice-level-icon" aria-hidden />
      <span className="voice-status-text">
        <strong>{t('Dettatura attiva')}</strong>
        <span className="voice-status-hint">{hint}</span>
      </span>
      {state.busy > 0 && <Loader2 size={14} className="spin" aria-hidden />}
      {state.error && <span className="voice-status-error">{translate(state.error)}</span>}
      <ToolButton title={t('Fine')} label={t('Fine')} onRun={stopDictation}>
        <Square size={14} aria-hidden />
      </ToolButton>
    </div>
  );
}

// A spoken answer to a quiz question: "Rispondi" opens the microphone with a level meter,
// "Ho finito di rispondere" ends it, and the words and their delivery become the answer.
import { useEffect, useRef, useState } from 'react';
import { i18nMark, useTranslate } from '../../i18n';
import { meterLevel } from '../capture/frames';
import { analyseDelivery, type DeliveryMetrics } from '../delivery/analysis';
import { recordSpokenAnswer, type SpokenAnswerRecorder } from '../delivery/recorder';
import { errorMessage } from './aiReply';

/** What a recording without a single frame of speech answers. */
export const NOTHING_HEARD = i18nMark('Non ho sentito nessuna voce: controlla il microfono scelto nelle impostazioni del sistema.');

interface Props {
  lang: string;
  /** Silences the question being read before the microphone opens. */
  stopReading: () => void;
  onRecording: (recording: boolean) => void;
  onAnswer: (text: string, metrics: DeliveryMetrics) => void;
  onError: (message: string) => void;
}

export function SpokenAnswer({ lang, stopReading, onRecording, onAnswer, onError }: Props) {
  const t = useTranslate();
  const [state, setState] = useState<'idle' | 'rec' | 'busy'>('idle');
  const [level, setLevel] = useState(0);
  const recorder = useRef<SpokenAnswerRecorder | null>(null);
  // A recording still open when the question goes away is dropped.
  useEffect(() => () => void recorder.current?.cancel(), []);

  const enter = (next: 'idle' | 'rec' | 'busy') => {
    setState(next);
    onRecording(next !== 'idle');
  };

  const start = async () => {
    onError('');
    enter('rec');
    try {
      recorder.current = await recordSpokenAnswer(lang, (frame) => setLevel(meterLevel(frame.db)), () => undefined, { stopReading });
    } catch (failure) {
      enter('idle');
      onError(t(errorMessage(failure)));
    }
  };

  const finish = async () => {
    const open = recorder.current;
    if (!open) return;
    recorder.current = null;
    enter('busy');
    try {
      const spoken = await open.stop();
      if (!spoken.frames.some((frame) => frame.speech)) onError(t(NOTHING_HEARD));
      else {
        if (spoken.notice) onError(t(spoken.notice));
        onAnswer(spoken.transcript.trim(), analyseDelivery(spoken.frames, spoken.transcript, lang));
      }
    } catch (failure) {
      onError(t(errorMessage(failure)));
    } finally {
      enter('idle');
    }
  };

  if (state === 'busy') return <p role="status">{t('Trascrivo la risposta…')}</p>;
  if (state === 'rec') {
    return (
      <>
        <div className="voice-level" role="meter" aria-valuemin={0} aria-valuemax={1} aria-valuenow={level} aria-label={t('Livello del microfono')}>
          <span style={{ width: `${Math.round(level * 100)}%` }} />
        </div>
        <button type="button" className="button primary" onClick={() => void finish()}>{t('Ho finito di rispondere')}</button>
      </>
    );
  }
  return <button type="button" className="button primary" onClick={() => void start()}>{t('Rispondi')}</button>;
}

// The microphone test of the voice settings: four seconds of listening with a level meter, then
// what was heard, recognised when a recognition key is at hand.
import { useEffect, useRef, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { i18nMark, translate, useTranslate } from '../../i18n';
import { meterLevel } from '../capture/frames';
import { captureMicrophone, hasMicrophone } from '../capture/microphone';
import { transcribeSegment } from '../capture/transcribeSegment';
import { groqKey, openaiAudioKey } from '../transcription/keys';

export const MICROPHONE_TEST_MS = 4000;

type TestResult = { ok: boolean; message: string } | null;

const MICROPHONE_WORKS = i18nMark('Il microfono funziona.');

async function listenAndRecognise(onLevel: (level: number) => void, language: string): Promise<TestResult> {
  const capture = await captureMicrophone({ keepAll: true, onFrame: (frame) => onLevel(meterLevel(frame.db)) });
  await new Promise((resolve) => setTimeout(resolve, MICROPHONE_TEST_MS));
  const pcm = await capture.stop();
  if (!capture.frames.some((frame) => frame.speech)) {
    return { ok: false, message: translate('Non ho sentito nessuna voce: controlla il microfono scelto nelle impostazioni del sistema.') };
  }
  if (!groqKey() && !openaiAudioKey()) return { ok: true, message: translate(MICROPHONE_WORKS) };
  const text = await transcribeSegment(pcm, language);
  return { ok: true, message: `${translate(MICROPHONE_WORKS)} ${translate('Ho capito:')} «${text}»` };
}

export function MicrophoneTest() {
  const t = useTranslate();
  const language = useAppStore((s) => s.project?.meta.languages.primary ?? 'it');
  const [testing, setTesting] = useState(false);
  const [level, setLevel] = useState(0);
  const [result, setResult] = useState<TestResult>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = async () => {
    setTesting(true);
    setResult(null);
    const outcome = await listenAndRecognise((l) => mounted.current && setLevel(l), language).catch((error: unknown) => ({
      ok: false,
      message: translate(error instanceof Error ? error.message : String(error)),
    }));
    if (!mounted.current) return;
    setResult(outcome);
    setTesting(false);
    setLevel(0);
  };

  return (
    <div className="microphone-test">
      <button type="button" className="button" disabled={testing || !hasMicrophone()} onClick={() => void run()}>
        {testing && <Loader2 size={12} className="spin" aria-hidden />}
        {t('Prova il microfono (4 secondi)')}
      </button>
      {testing && (
        <div className="voice-level" role="meter" aria-valuemin={0} aria-valuemax={1} aria-valuenow={level} aria-label={t('Livello del microfono')}>
          <span style={{ width: `${Math.round(level * 100)}%` }} />
        </div>
      )}
      {result && <p className={`voice-test-result ${result.ok ? 'is-ok' : 'is-error'}`}>{result.message}</p>}
    </div>
  );
}

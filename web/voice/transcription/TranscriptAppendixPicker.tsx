// Which transcripts the outputs of the thesis append in full, one checkbox each.
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { formatClock } from './clock';

export function TranscriptAppendixPicker() {
  const t = useTranslate();
  const transcripts = useAppStore((s) => s.project?.transcripts ?? []);
  const frozen = useAppStore((s) => !!s.project?.frozen);
  const updateTranscript = useAppStore((s) => s.updateTranscript);
  if (transcripts.length === 0) return null;
  return (
    <fieldset className="transcript-appendix-picker">
      <legend>{t('Appendici: sbobinature integrali')}</legend>
      {transcripts.map((transcript) => (
        <label key={transcript.id} className="checkbox">
          <input
            type="checkbox"
            checked={transcript.appendix}
            disabled={frozen}
            onChange={(event) => updateTranscript(transcript.id, { appendix: event.target.checked })}
          />
          {transcript.title} ({formatClock(transcript.durationSec)}
          {transcript.publicUrl ? ` · ${t('con QR')}` : ''})
        </label>
      ))}
    </fieldset>
  );
}

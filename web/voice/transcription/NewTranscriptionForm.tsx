// Starting transcriptions: the service, the spoken language, then the files.
import { useState } from 'react';
import { TriangleAlert } from 'lucide-react';
import { useAppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { languageOptions } from '../../language/languages';
import { Field } from '../../ui/Modal';
import { translate, useTranslate } from '../../i18n';
import { AUDIO_EXTENSIONS, pickAudioFiles } from './audioFiles';
import { engineById, engineReady } from './engines';
import { TranscriptionSettings } from './TranscriptionSettings';
import { enqueue } from './ui/jobs';

const LARGE_FILE_BYTES = 524_288_000;

export function NewTranscriptionForm({ onCancel }: { onCancel?: () => void }) {
  const t = useTranslate();
  const engine = useAppSettings((state) => state.settings.transcribeEngine);
  // Readiness reads the keys: follow the whole settings record so that a typed key shows at once.
  useAppSettings((state) => state.settings);
  const primary = useAppStore((state) => state.project?.meta.languages.primary);
  const [language, setLanguage] = useState(primary || 'it');
  const missing = engineReady(engine);

  const start = async () => {
    const files = await pickAudioFiles();
    if (files.length === 0) return;
    const large = files.find((file) => file.size > LARGE_FILE_BYTES);
    const question = large && translate('«{name}» è molto grande ({mb} MB): la trascrizione può richiedere molta memoria e tempo. Continuare?', {
      name: large.name, mb: Math.round(large.size / 1_000_000),
    });
    if (question && !window.confirm(question)) return;
    enqueue(files, language, engine);
  };

  return (
    <section className="new-transcription">
      <h3>{t('Trascrivi uno o più file audio')}</h3>
      <p className="hint">{t('Formati: {list}. Ogni file diventa una sbobinatura a parte.', { list: `${AUDIO_EXTENSIONS.slice(0, 12).join(', ')}…` })}</p>
      <TranscriptionSettings />
      <Field label={t('Lingua parlata')}>
        <select value={language} onChange={(event) => setLanguage(event.target.value)}>
          <option value="auto">{t('Riconoscimento automatico')}</option>
          {languageOptions().map((option) => <option key={option.code} value={option.code}>{option.name}</option>)}
        </select>
      </Field>
      {missing && <p className="warning"><TriangleAlert size={14} aria-hidden /> {t(missing)}</p>}
      <div className="button-row">
        {onCancel && <button type="button" className="button" onClick={onCancel}>{t('Annulla')}</button>}
        <button type="button" className="button primary" disabled={missing !== null} onClick={() => void start()}>{t('Scegli i file e trascrivi')}</button>
      </div>
      <p className="hint">
        {engineById(engine)?.offline
          ? t('L’audio resta sul tuo computer.')
          : t('L’audio viene inviato al servizio scelto solo per la trascrizione: controlla che le persone registrate siano d’accordo.')}
      </p>
    </section>
  );
}

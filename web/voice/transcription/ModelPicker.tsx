// The Whisper model of the in-app engine, and the space its downloaded files take.
import { useEffect, useState } from 'react';
import { updateAppSettings, useAppSettings } from '../../document/settings';
import { Field } from '../../ui/Modal';
import { useTranslate } from '../../i18n';
import { modelsSize, WHISPER_MODELS } from './models';

export function ModelPicker() {
  const t = useTranslate();
  const model = useAppSettings((state) => state.settings.whisperModel);
  const [size, setSize] = useState(0);
  useEffect(() => {
    let current = true;
    void modelsSize().then((bytes) => current && setSize(bytes));
    return () => {
      current = false;
    };
  }, []);
  const clear = async () => {
    const { clearModels } = await import('./whisperLocal');
    await clearModels();
    setSize(0);
  };
  const hint = t('Si scarica una volta da Hugging Face (modelli Whisper di OpenAI, licenza MIT) e resta sul computer.');
  return (
    <div className="model-picker">
      <Field label={t('Modello')} hint={size > 0 ? `${hint} ${t('Spazio usato: {mb} MB', { mb: Math.round(size / 1_000_000) })}` : hint}>
        <select value={model} onChange={(event) => void updateAppSettings({ whisperModel: event.target.value })}>
          {WHISPER_MODELS.map((choice) => (
            <option key={choice.id} value={choice.id}>{`${t(choice.label)} · ${choice.size}`}</option>
          ))}
        </select>
      </Field>
      {size > 0 && <button type="button" className="button small" onClick={() => void clear()}>{t('Elimina i modelli')}</button>}
    </div>
  );
}

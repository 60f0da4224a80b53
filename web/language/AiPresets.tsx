// The row of ready-made AI services shown in the service and assistant settings.
import { openExternal } from '../document/fileAccess';
import { updateAppSettings, useAppSettings } from '../document/settings';
import { useTranslate } from '../i18n';
import { AI_PRESETS, selectedPreset } from './aiPresets';
import '../assets/settings.css';

export function AiPresets() {
  const t = useTranslate();
  const baseUrl = useAppSettings((state) => state.settings.openaiBaseUrl);
  const selected = selectedPreset(baseUrl);
  return (
    <div className="ai-presets">
      <span className="field-label">{t('Servizio di IA pronto da collegare')}</span>
      <div className="ai-preset-grid">
        {AI_PRESETS.map((preset) => (
          <button
            key={preset.id}
            type="button"
            className={`ai-preset${preset === selected ? ' selected' : ''}`}
            aria-pressed={preset === selected}
            onClick={() => void updateAppSettings({ openaiBaseUrl: preset.baseUrl, openaiModel: preset.model })}
          >
            <strong>{preset.name}</strong>
            <span className="small muted">{t(preset.note)}</span>
          </button>
        ))}
      </div>
      {selected && (
        <p className="small">
          {t('Ora incolla qui sotto la chiave di {name}.', { name: selected.name })}{' '}
          <button type="button" className="link-button" onClick={() => void openExternal(selected.keyPage)}>
            {selected.id === 'ollama' ? t('Scarica Ollama') : t('Ottieni la chiave')}
          </button>
        </p>
      )}
    </div>
  );
}

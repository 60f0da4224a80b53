// The paper colour of the thesis: white, a colour temperature or a free colour, whether exports
// carry it, and a small sheet that shows the text on it.
import { i18nMark, useTranslate } from '../../i18n';
import { useLayoutFields } from '../../document/thesisSettings/useMetaFields';
import type { PageLayout } from '../../document/project';
import { CheckboxField } from './CheckboxField';
import { ColorPicker } from './ColorPicker';
import './typesetting.css';
import { DEFAULT_TEMPERATURE, PAPER_PRESETS, WHITE, isHexColor, paperColors, temperatureWord } from '../paper';

const MIN_KELVIN = 2700;
const MAX_KELVIN = 10000;
const NEUTRAL_KELVIN = 6500;

const MODES: readonly { mode: PageLayout['paperMode']; label: string }[] = [
  { mode: 'white', label: i18nMark('Bianco') },
  { mode: 'temperature', label: i18nMark('Temperatura') },
  { mode: 'color', label: i18nMark('Colore libero') },
];

export function PaperColorBox() {
  const t = useTranslate();
  const { layout, updateLayout, frozen } = useLayoutFields();
  const colors = paperColors(layout);
  const kelvin = layout.paperTemperature > 0 ? layout.paperTemperature : DEFAULT_TEMPERATURE;
  return (
    <section id="colore-foglio" className="settings-box paper-box">
      <h3>{t('Colore del foglio')}</h3>
      <div className="button-row" role="group" aria-label={t('Colore del foglio')}>
        {MODES.map(({ mode, label }) => (
          <button
            key={mode}
            type="button"
            className="button small"
            aria-pressed={layout.paperMode === mode}
            disabled={frozen}
            onClick={() => updateLayout({ paperMode: mode })}
          >
            {t(label)}
          </button>
        ))}
      </div>

      {layout.paperMode === 'temperature' && (
        <div className="paper-temperature">
          <input
            type="range"
            min={MIN_KELVIN}
            max={MAX_KELVIN}
            step={100}
            value={kelvin}
            disabled={frozen}
            aria-label={t('Temperatura del foglio in kelvin')}
            onChange={(event) => updateLayout({ paperTemperature: Number(event.target.value) })}
            onDoubleClick={() => updateLayout({ paperTemperature: NEUTRAL_KELVIN })}
          />
          <div className="paper-scale">
            <span>{t('Calda · 2700 K')}</span>
            <span>{t('Neutra · 6500 K')}</span>
            <span>{t('Fredda · 10000 K')}</span>
          </div>
          <p className="paper-temperature-value">
            <strong>
              {kelvin} K · {temperatureWord(kelvin)}
            </strong>{' '}
            <span className="field-hint">{t('(doppio clic per tornare a neutra)')}</span>
          </p>
        </div>
      )}

      {layout.paperMode === 'color' && (
        <>
          <ColorPicker
            value={isHexColor(layout.paperColor) ? layout.paperColor : WHITE}
            onChange={(color) => updateLayout({ paperMode: 'color', paperColor: color })}
            presets={PAPER_PRESETS}
            disabled={frozen}
          />
          {colors.dark && <p className="field-hint">{t('Foglio scuro: il testo diventa chiaro per restare leggibile.')}</p>}
        </>
      )}

      <CheckboxField checked={layout.paperInExport} disabled={frozen} onChange={(paperInExport) => updateLayout({ paperInExport })}>
        {t('Usa questo colore anche nell’esportazione (PDF, Word, sito web). Se non è attivo il colore vale solo per lo schermo e la tesi esce su carta bianca.')}
      </CheckboxField>
      {layout.paperInExport && layout.paperMode !== 'white' && (
        <p className="field-hint">
          {t('In Word il colore della pagina si vede sullo schermo; per stamparlo attiva «Stampa colori e immagini di sfondo» nelle opzioni di stampa di Word.')}
        </p>
      )}

      <div className="paper-preview" style={{ background: colors.bg, color: colors.text }} aria-hidden>
        <strong>{t('Capitolo 1')}</strong>
        {Array.from({ length: 9 }, (_, i) => (
          <span key={i} className="paper-preview-line" style={{ background: colors.text, width: i === 8 ? '55%' : undefined }} />
        ))}
        <span className="paper-preview-page" style={{ color: colors.muted }}>
          12
        </span>
      </div>
    </section>
  );
}

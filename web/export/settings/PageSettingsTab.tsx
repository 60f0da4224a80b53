// The tab "Font e pagina": the thesis font, body size, line spacing, paper size, margins and the
// paper colour, with the words a page holds under these settings.
import { Field } from '../../ui/Modal';
import { i18nMark, useTranslate } from '../../i18n';
import { FONTS, fontById } from '../../document/fonts';
import type { PageLayout, PaperSize } from '../../document/project';
import { wordsPerPage } from '../../document/text';
import { useLayoutFields, useMetaFields } from '../../document/thesisSettings/useMetaFields';
import { PaperColorBox } from './PaperColorBox';
import { RangeNumberInput } from './RangeNumberInput';
import './typesetting.css';

const FONT_SIZES = [10, 10.5, 11, 11.5, 12, 13, 14];
const LINE_HEIGHTS = [1, 1.15, 1.3, 1.5, 2];
const PAPER_SIZES: readonly { paper: PaperSize; label: string }[] = [
  { paper: 'A4', label: i18nMark('A4 (21 × 29,7 cm)') },
  { paper: 'B5', label: i18nMark('B5 (17,6 × 25 cm)') },
  { paper: 'A5', label: i18nMark('A5 (14,8 × 21 cm)') },
  { paper: 'Letter', label: i18nMark('Letter (USA)') },
];
type MarginKey = keyof Pick<PageLayout, 'marginTop' | 'marginBottom' | 'marginInner' | 'marginOuter'>;

const decimalComma = (value: number) => String(value).replace('.', ',');
/** The offered values, and the stored one when a file holds another. */
const withCurrent = (values: readonly number[], current: number) => (values.includes(current) ? values : [...values, current]);

export function PageSettingsTab() {
  const t = useTranslate();
  const { meta, updateMeta, frozen } = useMetaFields();
  const { layout, updateLayout } = useLayoutFields();
  const chosen = fontById(meta.font);
  const margin = (label: string, key: MarginKey) => (
    <Field label={label}>
      <RangeNumberInput value={layout[key]} min={1} max={6} step={0.1} readOnly={frozen} onChange={(value) => updateLayout({ [key]: value })} />
    </Field>
  );
  return (
    <div>
      {/* A group, not a label: a label would pass every click inside it to the first card. */}
      <div className="field" role="radiogroup" aria-labelledby="thesis-font-label">
        <span className="field-label" id="thesis-font-label">
          {t('Font della tesi')}
        </span>
        <div className="font-cards">
          {FONTS.map((font) => (
            <button
              key={font.id}
              type="button"
              role="radio"
              aria-checked={font.id === chosen.id}
              className={font.id === chosen.id ? 'font-card selected' : 'font-card'}
              disabled={frozen}
              onClick={() => updateMeta({ font: font.id })}
            >
              <span className="font-sample" style={{ fontFamily: font.css }}>
                Aa
              </span>
              <span className="font-label" style={{ fontFamily: font.css }}>
                {font.label}
              </span>
              {font.local && <span className="font-card-badge">{t('incluso')}</span>}
            </button>
          ))}
        </div>
        <span className="field-hint">{t('Tutto il testo, anche quello incollato da altre fonti, viene mostrato ed esportato con questo font.')}</span>
      </div>
      {!chosen.local && (
        <p className="field-hint">
          {t('{font} è un font di sistema: su computer dove non è installato viene sostituito da uno simile. I font con l’etichetta «incluso» funzionano ovunque.', {
            font: chosen.label,
          })}
        </p>
      )}
      <div className="thesis-settings-grid">
        <Field label={t('Corpo del testo (pt)')}>
          <select value={meta.fontSize} disabled={frozen} onChange={(event) => updateMeta({ fontSize: Number(event.target.value) })}>
            {withCurrent(FONT_SIZES, meta.fontSize).map((size) => (
              <option key={size} value={size}>
                {decimalComma(size)} pt
              </option>
            ))}
          </select>
        </Field>
        <Field label={t('Interlinea')}>
          <select value={meta.lineHeight} disabled={frozen} onChange={(event) => updateMeta({ lineHeight: Number(event.target.value) })}>
            {withCurrent(LINE_HEIGHTS, meta.lineHeight).map((height) => (
              <option key={height} value={height}>
                {decimalComma(height)}
              </option>
            ))}
          </select>
        </Field>
        <Field label={t('Formato carta')}>
          <select value={layout.paper} disabled={frozen} onChange={(event) => updateLayout({ paper: event.target.value as PaperSize })}>
            {PAPER_SIZES.map(({ paper, label }) => (
              <option key={paper} value={paper}>
                {t(label)}
              </option>
            ))}
          </select>
        </Field>
      </div>
      <div className="thesis-settings-grid">
        {margin(t('Margine superiore (cm)'), 'marginTop')}
        {margin(t('Margine inferiore (cm)'), 'marginBottom')}
        {margin(t('Margine interno / rilegatura (cm)'), 'marginInner')}
        {margin(t('Margine esterno (cm)'), 'marginOuter')}
      </div>
      <PaperColorBox />
      <p className="field-hint">
        {t(
          'Con queste impostazioni una pagina contiene circa {n} parole: il conteggio delle pagine nella barra laterale è una stima basata su questo valore.',
          { n: wordsPerPage(meta.fontSize, meta.lineHeight) },
        )}
      </p>
    </div>
  );
}

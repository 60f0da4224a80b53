// The report on how an answer was spoken: the uncertainty gauge, the figures, volume and
// intonation over time, and the advice. The quiz and the defence rehearsal place it in their dialogs.
import { getUiLanguage, uiLocale, useTranslate, useUiLanguage } from '../../i18n';
import { uncertaintyBand, type DeliveryMetrics, type SeriesPoint } from './analysis';
import { deliveryTips } from './tips';
import './delivery.css';

const WIDTH = 600;
const HEIGHT = 120;
const VOLUME_DB = [-60, -5] as const;
const INTONATION_ST = [-8, 8] as const;

const formatted = (value: number, decimals: number) =>
  new Intl.NumberFormat(uiLocale(), { minimumFractionDigits: decimals, maximumFractionDigits: decimals }).format(value);

const minutesAndSeconds = (seconds: number) => {
  const whole = Math.max(0, Math.round(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
};

// One curve through the points that have a value; a point without one breaks the line.
function curvePath(series: readonly SeriesPoint[], duration: number, value: (p: SeriesPoint) => number | null, [low, high]: readonly [number, number]): string {
  let path = '';
  let drawing = false;
  for (const point of series) {
    const v = value(point);
    if (v === null) {
      drawing = false;
      continue;
    }
    const x = (point.t / Math.max(duration, 1e-9)) * WIDTH;
    const y = HEIGHT - ((Math.min(high, Math.max(low, v)) - low) / (high - low)) * HEIGHT;
    path += `${drawing ? 'L' : 'M'}${x.toFixed(1)} ${y.toFixed(1)} `;
    drawing = true;
  }
  return path.trim();
}

function Curves({ metrics }: { metrics: DeliveryMetrics }) {
  const t = useTranslate();
  return (
    <figure className="delivery-curves">
      <svg viewBox={`0 0 ${WIDTH} ${HEIGHT}`} role="img" aria-label={t('Volume e intonazione nel tempo')} preserveAspectRatio="none">
        <path className="delivery-volume" d={curvePath(metrics.series, metrics.duration, (p) => p.db, VOLUME_DB)} />
        <path className="delivery-intonation" d={curvePath(metrics.series, metrics.duration, (p) => p.st, INTONATION_ST)} />
      </svg>
      <figcaption>
        <span className="delivery-volume-key">{t('Volume')}</span>
        <span className="delivery-intonation-key">{t('Intonazione')}</span>
        <span>{minutesAndSeconds(metrics.duration)}</span>
      </figcaption>
    </figure>
  );
}

function Figures({ metrics }: { metrics: DeliveryMetrics }) {
  const t = useTranslate();
  const figures: [string, string][] = [
    [formatted(metrics.rate, 0), metrics.rateUnit === 'chars' ? t('caratteri al minuto') : t('parole al minuto')],
    [formatted(metrics.pauses, 0), t('pause')],
    [formatted(metrics.longPauses, 0), t('pause lunghe (oltre 2 secondi)')],
    [formatted(metrics.fillersPerMin, 1), t('riempitivi al minuto')],
    [formatted(metrics.hedgesPer100, 1), t('espressioni di incertezza ogni 100 parole')],
  ];
  if (metrics.risingEnds !== null) figures.push([`${formatted(metrics.risingEnds * 100, 0)}%`, t('frasi che finiscono in salita')]);
  if (metrics.pitchVar !== null) figures.push([formatted(metrics.pitchVar, 1), t('variazione dell’intonazione (semitoni)')]);
  return (
    <ul className="delivery-figures">
      {figures.map(([value, label]) => (
        <li key={label}>
          <strong>{value}</strong> {label}
        </li>
      ))}
    </ul>
  );
}

export function DeliveryReport({ metrics, compact = false }: { metrics: DeliveryMetrics; compact?: boolean }) {
  const t = useTranslate();
  useUiLanguage((state) => state.lang);
  const band = uncertaintyBand(metrics.uncertainty);
  const tips = deliveryTips(metrics, getUiLanguage());
  return (
    <div className={`delivery-report${compact ? ' compact' : ''}`}>
      <div className={`delivery-gauge ${band.id}`}>
        <div className="delivery-gauge-bar" role="meter" aria-valuemin={0} aria-valuemax={100} aria-valuenow={metrics.uncertainty} aria-valuetext={t(band.label)}>
          <span className="delivery-gauge-marker" style={{ left: `${metrics.uncertainty}%` }} />
        </div>
        <p>
          {t('Incertezza: {n}/100', { n: metrics.uncertainty })} · <strong>{t(band.label)}</strong>
        </p>
      </div>
      <Figures metrics={metrics} />
      {!compact && metrics.series.length >= 4 && <Curves metrics={metrics} />}
      {tips.length > 0 && (
        <ul className="delivery-tips">
          {tips.map((tip) => (
            <li key={tip.key} className={tip.good ? 'good' : 'advice'}>
              {t(tip.key, tip.vars)}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

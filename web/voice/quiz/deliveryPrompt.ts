// The measured delivery of a spoken answer or talk, as the AI examiner and coach read it.
import type { DeliveryMetrics } from '../delivery/analysis';

const oneDecimal = (n: number): string => (Math.round(n * 10) / 10).toFixed(1);

const rate = (metrics: DeliveryMetrics): string =>
  `${Math.round(metrics.rate)} ${metrics.rateUnit === 'chars' ? 'characters' : 'words'} per minute`;

/** One line for the grading of a spoken answer. */
export function answerDelivery(metrics: DeliveryMetrics): string {
  return `Measured delivery: rate ${rate(metrics)}, ${oneDecimal(metrics.fillersPerMin)} filler words per minute, ${oneDecimal(metrics.hedgesPer100)} hedging expressions per 100 words, uncertainty index ${Math.round(metrics.uncertainty)}/100.`;
}

/** The coach's fuller account of a rehearsed talk. */
export function deliveryLines(metrics: DeliveryMetrics): string {
  return [
    `Duration: ${Math.round(metrics.duration)} s`,
    `Rate: ${rate(metrics)}`,
    `Pauses: ${metrics.pauses} (${metrics.longPauses} long)`,
    `Filler words per minute: ${oneDecimal(metrics.fillersPerMin)}`,
    `Hedging expressions per 100 words: ${oneDecimal(metrics.hedgesPer100)}`,
    `Rising sentence endings: ${metrics.risingEnds === null ? 'n/a' : `${Math.round(metrics.risingEnds * 100)}%`}`,
    `Pitch variability: ${metrics.pitchVar === null ? 'n/a' : `${oneDecimal(metrics.pitchVar)} semitones`}`,
    `Uncertainty index: ${Math.round(metrics.uncertainty)}/100`,
  ].join('\n');
}

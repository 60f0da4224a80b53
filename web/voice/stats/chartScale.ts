// Scales and levels shared by the statistics charts.

const NICE_STEPS = [1, 2, 2.5, 5, 10];

/** The top of a chart's axis: the first of 1, 2, 2.5, 5, 10 times a power of ten that holds the value. */
export function niceCeil(value: number): number {
  if (!(value > 0)) return 1;
  const power = 10 ** Math.floor(Math.log10(value));
  const step = NICE_STEPS.find((candidate) => candidate * power >= value) ?? 10;
  return step * power;
}

/** 0 for nothing, else 1..5 by the value's share of the largest. */
export function heatLevel(value: number, maximum: number): number {
  if (!(value > 0) || !(maximum > 0)) return 0;
  return Math.min(5, Math.ceil((value / maximum) * 5));
}

const LABEL_MAX = 30;

/** A label of more than 30 characters cut to 29 and an ellipsis. */
export function cutLabel(label: string): string {
  const characters = [...label];
  return characters.length > LABEL_MAX ? `${characters.slice(0, LABEL_MAX - 1).join('')}…` : label;
}

// The colour of the thesis paper: white, the tint of a colour temperature or a free colour, and
// the text colours that stay readable on it. The editor's sheet and the exports share these.
import { i18nMark, translate } from '../i18n';
import type { PageLayout } from '../document/project';

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

/** Hue 0-360, saturation and value 0-100. */
export interface Hsv {
  h: number;
  s: number;
  v: number;
}

/** Every colour as "#" and six upper-case hex digits. */
export interface PaperColors {
  bg: string;
  text: string;
  muted: string;
  link: string;
  line: string;
  dark: boolean;
}

export type PaperLayout = Pick<PageLayout, 'paperMode' | 'paperTemperature' | 'paperColor' | 'paperInExport'>;

export const WHITE = '#FFFFFF';
export const DEFAULT_TEMPERATURE = 5000;

export const PAPER_PRESETS: readonly { name: string; color: string }[] = [
  { name: i18nMark('Avorio'), color: '#FBF7EC' },
  { name: i18nMark('Crema'), color: '#FDFBF0' },
  { name: i18nMark('Carta riciclata'), color: '#F1ECE0' },
  { name: i18nMark('Seppia'), color: '#F4E8D0' },
  { name: i18nMark('Grigio perla'), color: '#F2F2F0' },
  { name: i18nMark('Azzurro chiaro'), color: '#EEF3F8' },
  { name: i18nMark('Verde salvia'), color: '#EEF2EA' },
  { name: i18nMark('Foglio scuro'), color: '#1E2128' },
];

/** An optional "#" and exactly 3 or 6 hex digits, spaces around allowed. */
export function isHexColor(text: string): boolean {
  return /^#?(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(text.trim());
}

/** Three digits are doubled; anything else is padded with "0" or cut to six digits. */
export function hexToRgb(text: string): Rgb {
  const raw = text.trim().replace(/^#/, '');
  const digits = raw.length === 3 ? raw.replace(/./g, '$&$&') : raw.padEnd(6, '0').slice(0, 6);
  const channel = (at: number) => parseInt(digits.slice(at, at + 2), 16) || 0;
  return { r: channel(0), g: channel(2), b: channel(4) };
}

const clampByte = (value: number) => Math.round(Math.min(255, Math.max(0, value)));

export function rgbToHex({ r, g, b }: Rgb): string {
  return `#${[r, g, b].map((c) => clampByte(c).toString(16).padStart(2, '0')).join('')}`.toUpperCase();
}

/** The colour of a black body at the given temperature; a temperature that is not positive counts as the default. */
export function kelvinToRgb(kelvin: number): Rgb {
  const t = (Number.isFinite(kelvin) && kelvin > 0 ? kelvin : DEFAULT_TEMPERATURE) / 100;
  if (t <= 66) {
    return {
      r: 255,
      g: clampByte(99.4708025861 * Math.log(t) - 161.1195681661),
      b: t <= 19 ? 0 : clampByte(138.5177312231 * Math.log(t - 10) - 305.0447927307),
    };
  }
  return {
    r: clampByte(329.698727446 * (t - 60) ** -0.1332047592),
    g: clampByte(288.1221695283 * (t - 60) ** -0.0755148492),
    b: 255,
  };
}

/** 68 % white and 32 % the temperature's colour: never darker than 173.4 per channel. */
export function paperTint(kelvin: number): string {
  const { r, g, b } = kelvinToRgb(kelvin);
  const tint = (c: number) => 173.4 + 0.32 * c;
  return rgbToHex({ r: tint(r), g: tint(g), b: tint(b) });
}

export function mixColors(a: string, b: string, share: number): string {
  const from = hexToRgb(a);
  const to = hexToRgb(b);
  const mix = (x: number, y: number) => x + (y - x) * share;
  return rgbToHex({ r: mix(from.r, to.r), g: mix(from.g, to.g), b: mix(from.b, to.b) });
}

function relativeLuminance(color: string): number {
  const linear = (c: number) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  const { r, g, b } = hexToRgb(color);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

export function paperBackground(layout: PaperLayout): string {
  if (layout.paperMode === 'temperature') return paperTint(layout.paperTemperature);
  if (layout.paperMode === 'color' && isHexColor(layout.paperColor)) return rgbToHex(hexToRgb(layout.paperColor));
  return WHITE;
}

export function paperColors(layout: PaperLayout): PaperColors {
  const bg = paperBackground(layout);
  const dark = relativeLuminance(bg) < 0.25;
  const text = dark ? '#ECE9E1' : '#111111';
  return {
    bg,
    text,
    muted: mixColors(bg, text, 0.58),
    link: dark ? '#9CC3F0' : '#1F4E79',
    line: mixColors(bg, text, 0.3),
    dark,
  };
}

/** The paper colours an export carries, or null when it prints on white. */
export function exportPaper(layout: PaperLayout): PaperColors | null {
  if (!layout.paperInExport || layout.paperMode === 'white') return null;
  const colors = paperColors(layout);
  return colors.bg === WHITE ? null : colors;
}

export function temperatureWord(kelvin: number): string {
  if (kelvin < 3600) return translate('molto calda');
  if (kelvin < 5000) return translate('calda');
  if (kelvin < 6200) return translate('leggermente calda');
  if (kelvin <= 6800) return translate('neutra');
  if (kelvin < 8500) return translate('fredda');
  return translate('molto fredda');
}

export function rgbToHsv({ r, g, b }: Rgb): Hsv {
  const [rs, gs, bs] = [r / 255, g / 255, b / 255];
  const max = Math.max(rs, gs, bs);
  const d = max - Math.min(rs, gs, bs);
  let sextant = 0;
  if (d !== 0) {
    if (max === rs) sextant = ((gs - bs) / d) % 6;
    else if (max === gs) sextant = (bs - rs) / d + 2;
    else sextant = (rs - gs) / d + 4;
  }
  const h = sextant * 60;
  return { h: h < 0 ? h + 360 : h, s: max === 0 ? 0 : (d / max) * 100, v: max * 100 };
}

export function hsvToRgb({ h, s, v }: Hsv): Rgb {
  const value = v / 100;
  const chroma = value * (s / 100);
  const sector = (((h % 360) + 360) % 360) / 60;
  const x = chroma * (1 - Math.abs((sector % 2) - 1));
  const [r, g, b] = [
    [chroma, x, 0],
    [x, chroma, 0],
    [0, chroma, x],
    [0, x, chroma],
    [x, 0, chroma],
    [chroma, 0, x],
  ][Math.floor(sector)];
  const m = value - chroma;
  return { r: Math.round((r + m) * 255), g: Math.round((g + m) * 255), b: Math.round((b + m) * 255) };
}

const RECENT_KEY = 'scriptor.recentPaperColors';
const MAX_RECENT = 10;

/** The colours chosen lately, newest first; what is not a colour is left out. */
export function recentPaperColors(): string[] {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(RECENT_KEY) ?? '[]');
    if (!Array.isArray(stored)) return [];
    const colors = stored.filter((c): c is string => typeof c === 'string' && isHexColor(c)).map((c) => rgbToHex(hexToRgb(c)));
    return [...new Set(colors)].slice(0, MAX_RECENT);
  } catch {
    return [];
  }
}

/** Puts the colour first in the recent list and returns the new list. */
export function rememberPaperColor(color: string): string[] {
  if (!isHexColor(color)) return recentPaperColors();
  const first = rgbToHex(hexToRgb(color));
  const list = [first, ...recentPaperColors().filter((c) => c !== first)].slice(0, MAX_RECENT);
  try {
    localStorage.setItem(RECENT_KEY, JSON.stringify(list));
  } catch {
    // Storage full or unavailable: the list is a convenience only.
  }
  return list;
}

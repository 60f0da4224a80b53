// The report palettes, the shades of one colour, and the hatching that tells series apart in
// black-and-white print.
import { i18nMark } from '../../i18n';
import type { ReportStyle } from '../../document/project';

export interface ReportPalette {
  id: string;
  /** Italian, translated where it is shown; "Scriptor" stays as it is. */
  name: string;
  colors: string[];
  /** One colour whose shades make the series. */
  single?: boolean;
  hatched?: boolean;
}

const GRAYS = ['#1f1f1f', '#6b6b6b', '#a8a8a8', '#d4d4d4', '#4a4a4a', '#8c8c8c', '#bdbdbd', '#e6e6e6'];

export const REPORT_PALETTES: readonly ReportPalette[] = [
  { id: 'scriptor', name: 'Scriptor', colors: ['#16A34A', '#2563EB', '#D97706', '#DB2777', '#0891B2', '#7C3AED'] },
  { id: 'classic', name: i18nMark('Classica'), colors: ['#2a78d6', '#eb6834', '#1baf7a', '#eda100', '#e87ba4', '#008300', '#6250d6', '#e34948'] },
  { id: 'vivid', name: i18nMark('Vivace'), colors: ['#1D4ED8', '#EA580C', '#0D9488', '#C026D3', '#65A30D', '#9333EA'] },
  { id: 'blue', name: i18nMark('Blu'), colors: ['#2a78d6'], single: true },
  { id: 'green', name: i18nMark('Verde'), colors: ['#16A34A'], single: true },
  { id: 'violet', name: i18nMark('Viola'), colors: ['#7C3AED'], single: true },
  { id: 'amber', name: i18nMark('Ambra'), colors: ['#C2410C'], single: true },
  { id: 'gray', name: i18nMark('Grigi (stampa in bianco e nero)'), colors: GRAYS, hatched: true },
  { id: 'custom', name: i18nMark('Personalizzata'), colors: [], single: true },
];

export const DEFAULT_CUSTOM_COLOR = '#2a78d6';

/** An unknown palette counts as the first. */
export function paletteById(id: string | undefined): ReportPalette {
  return REPORT_PALETTES.find((palette) => palette.id === id) ?? REPORT_PALETTES[0];
}

/** The custom colour when it is #rrggbb, else the default: it ends up in SVG attributes. */
export function validColor(color: unknown): string {
  return typeof color === 'string' && /^#[0-9a-fA-F]{6}$/.test(color) ? color : DEFAULT_CUSTOM_COLOR;
}

function toHsl(hex: string): [number, number, number] {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return [h / 6, s, l];
}

function toHex(h: number, s: number, l: number): string {
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const channel = (t: number) => {
    const u = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    const v = u < 1 / 6 ? p + (q - p) * 6 * u : u < 1 / 2 ? q : u < 2 / 3 ? p + (q - p) * (2 / 3 - u) * 6 : p;
    return Math.round(v * 255).toString(16).padStart(2, '0');
  };
  return `#${channel(h + 1 / 3)}${channel(h)}${channel(h - 1 / 3)}`;
}

/** n shades of a colour, dark to light. */
export function shades(base: string, n: number): string[] {
  const [h, s] = toHsl(validColor(base));
  const saturation = Math.min(0.85, Math.max(0.45, s));
  if (n <= 1) return [toHex(h, saturation, 0.42)];
  return Array.from({ length: n }, (_, i) => toHex(h, saturation, 0.26 + (0.48 * i) / (n - 1)));
}

function baseColor(style: Pick<ReportStyle, 'palette' | 'customColor'>): string {
  const palette = paletteById(style.palette);
  return palette.id === 'custom' ? validColor(style.customColor) : palette.colors[0];
}

export function mainColor(style: Pick<ReportStyle, 'palette' | 'customColor'>): string {
  return paletteById(style.palette).id === 'gray' ? '#4a4a4a' : baseColor(style);
}

export function seriesColors(style: Pick<ReportStyle, 'palette' | 'customColor'>, n: number, ordinal: boolean): string[] {
  const palette = paletteById(style.palette);
  if (palette.hatched) return Array.from({ length: n }, (_, i) => GRAYS[i % GRAYS.length]);
  if (palette.single || ordinal) return shades(baseColor(style), n);
  return Array.from({ length: n }, (_, i) => palette.colors[i % palette.colors.length]);
}

/** The five colours of a palette's button. */
export function paletteSwatches(paletteId: string, customColor: string): string[] {
  const palette = paletteById(paletteId);
  return palette.single ? shades(baseColor({ palette: paletteId, customColor }), 5) : palette.colors.slice(0, 5);
}

/* ---------- Hatching ---------- */

type Hatch = 'solid' | 'diag' | 'dots' | 'back' | 'cross' | 'horiz';
const HATCH_CYCLE: Hatch[] = ['solid', 'diag', 'dots', 'solid', 'back', 'cross', 'solid', 'horiz'];
const HATCH_MARKS: Record<Exclude<Hatch, 'solid'>, (ink: string) => string> = {
  diag: (ink) => `<path d="M-1,1 l2,-2 M0,6 l6,-6 M5,7 l2,-2" stroke="${ink}" stroke-width="1.2"/>`,
  back: (ink) => `<path d="M-1,5 l2,2 M0,0 l6,6 M5,-1 l2,2" stroke="${ink}" stroke-width="1.2"/>`,
  dots: (ink) => `<circle cx="3" cy="3" r="1.1" fill="${ink}"/>`,
  cross: (ink) => `<path d="M3,0 v6 M0,3 h6" stroke="${ink}" stroke-width="1"/>`,
  horiz: (ink) => `<path d="M0,3 h6" stroke="${ink}" stroke-width="1.2"/>`,
};

// Several reports share one page, so pattern ids run on across every chart drawn.
let patternCounter = 0;

export interface SeriesFills {
  fills: string[];
  /** The <defs> the fills refer to; empty when none is hatched. */
  defs: string;
}

/** The fill of each series: its colour, or on the gray palette a hatching pattern over it. */
export function seriesFills(style: Pick<ReportStyle, 'palette' | 'customColor'>, colors: string[]): SeriesFills {
  if (!paletteById(style.palette).hatched) return { fills: colors, defs: '' };
  const prefix = `g${++patternCounter}`;
  const patterns: string[] = [];
  const fills = colors.map((color, i) => {
    const hatch = HATCH_CYCLE[i % HATCH_CYCLE.length];
    if (hatch === 'solid') return color;
    const id = `${prefix}p${i}`;
    patterns.push(
      `<pattern id="${id}" width="6" height="6" patternUnits="userSpaceOnUse"><rect width="6" height="6" fill="${color}"/>${HATCH_MARKS[hatch](i % 2 ? '#111' : '#fff')}</pattern>`,
    );
    return `url(#${id})`;
  });
  return { fills, defs: patterns.length ? `<defs>${patterns.join('')}</defs>` : '' };
}

/** Whether white reads better than dark text on a colour. */
export function isDark(color: string): boolean {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(color.slice(i, i + 2), 16));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b < 140;
}

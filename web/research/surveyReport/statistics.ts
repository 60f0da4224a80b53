// What a report counts and computes over a survey's responses: cell values, categories, cross
// tables, descriptive statistics, histogram bins, frequent words and quoted answers.
import type { SurveyColumn, SurveyResponse, SurveyValue } from '../../document/project';
import { reportLabel } from './labels';

/* ---------- Cell values ---------- */

/** A cell of the results table: the submission time as ISO text, the e-mail, or the stored value. */
export function cellValue(row: SurveyResponse, column: SurveyColumn): SurveyValue {
  if (column.key === '_submitted') return Number.isFinite(row.submittedAt) ? new Date(row.submittedAt).toISOString() : null;
  if (column.key === '_email') return row.email ?? null;
  return row.values[column.key] ?? null;
}

/** A value as a list of texts: none for no answer or an empty text. */
export function valueList(value: SurveyValue | undefined): string[] {
  if (value === null || value === undefined || value === '') return [];
  return Array.isArray(value) ? value.map(String) : [String(value)];
}

export function valueText(value: SurveyValue | undefined): string {
  return valueList(value).join('; ');
}

/* ---------- Numbers in a language ---------- */

// Building a number format is slow beside using one, and a report writes thousands of numbers.
const numberFormats = new Map<string, Intl.NumberFormat | null>();

function numberFormat(lang: string, maxDecimals: number): Intl.NumberFormat | null {
  const key = `${lang}|${maxDecimals}`;
  if (!numberFormats.has(key)) {
    let format: Intl.NumberFormat | null;
    try {
      format = new Intl.NumberFormat(lang || 'en', { minimumFractionDigits: maxDecimals > 0 ? 1 : 0, maximumFractionDigits: maxDecimals });
    } catch {
      format = null;
    }
    numberFormats.set(key, format);
  }
  return numberFormats.get(key)!;
}

/** A number in the language's format, with at least one decimal whenever decimals are allowed. */
export function formatNumber(value: number, lang: string, maxDecimals: number): string {
  const safe = Number.isFinite(value) ? value : 0;
  return numberFormat(lang, maxDecimals)?.format(safe) ?? safe.toFixed(maxDecimals);
}

export function formatCount(value: number, lang: string): string {
  return formatNumber(value, lang, 0);
}

/** A number as a value read from a cell: the first comma is a decimal point; null when it is none. */
export function parseNumber(text: string): number | null {
  if (text.trim() === '') return null;
  const number = Number(text.replace(',', '.'));
  return Number.isFinite(number) ? number : null;
}

/* ---------- Categories ---------- */

export interface Category {
  label: string;
  count: number;
  other?: boolean;
}

export interface CategoryCounts {
  categories: Category[];
  answered: number;
  total: number;
  multi: boolean;
  otherTexts: string[];
}

export const hasRange = (column: SurveyColumn) => column.kind === 'number' && typeof column.min === 'number' && typeof column.max === 'number';

function predefinedCategories(column: SurveyColumn): string[] {
  if (hasRange(column)) {
    const low = Math.ceil(column.min!);
    const high = Math.floor(column.max!);
    // A hand-edited range of thousands is not a scale: its values are counted as they come.
    return high - low <= 100 ? Array.from({ length: Math.max(0, high - low + 1) }, (_, i) => String(low + i)) : [];
  }
  return [...(column.options ?? [])];
}

/** Counts each category's answers; values are compared as texts, so the number 3 meets "3". */
export function countCategories(column: SurveyColumn, rows: SurveyResponse[], otherLabel: string): CategoryCounts {
  const categories: Category[] = predefinedCategories(column).map((label) => ({ label, count: 0 }));
  const index = new Map(categories.map((category, i) => [category.label, i]));
  const numeric = column.kind === 'number';
  const foldsOther = !numeric && (column.other === true || categories.length > 0);
  const otherTexts: string[] = [];
  let otherCount = 0;
  let answered = 0;
  for (const row of rows) {
    const values = valueList(row.values[column.key]);
    if (values.length === 0) continue;
    answered++;
    for (const value of values) {
      const at = index.get(value);
      if (at !== undefined) categories[at].count++;
      else if (foldsOther) {
        otherCount++;
        otherTexts.push(value);
      } else {
        index.set(value, categories.length);
        categories.push({ label: value, count: 1 });
      }
    }
  }
  if (otherCount > 0) categories.push({ label: otherLabel, count: otherCount, other: true });
  return { categories, answered, total: rows.length, multi: column.kind === 'multi', otherTexts };
}

export interface CrossTable {
  lines: string[];
  columns: string[];
  cells: number[][];
  lineTotals: number[];
}

export function crossTab(a: SurveyColumn, b: SurveyColumn, rows: SurveyResponse[], otherLabel: string): CrossTable {
  const lines = countCategories(a, rows, otherLabel).categories;
  const columns = countCategories(b, rows, otherLabel).categories;
  const place = (categories: Category[], value: string) => {
    const at = categories.findIndex((category) => !category.other && category.label === value);
    return at >= 0 ? at : categories.findIndex((category) => category.other);
  };
  const cells = lines.map(() => columns.map(() => 0));
  for (const row of rows) {
    for (const va of valueList(row.values[a.key])) {
      const line = place(lines, va);
      if (line < 0) continue;
      for (const vb of valueList(row.values[b.key])) {
        const column = place(columns, vb);
        if (column >= 0) cells[line][column]++;
      }
    }
  }
  return {
    lines: lines.map((category) => category.label),
    columns: columns.map((category) => category.label),
    cells,
    lineTotals: cells.map((line) => line.reduce((sum, n) => sum + n, 0)),
  };
}

/* ---------- Descriptive statistics ---------- */

export interface NumberStats {
  n: number;
  mean: number;
  median: number;
  sd: number;
  min: number;
  max: number;
  mode: number[];
}

/** Every value of a column that reads as a number. */
export function columnNumbers(column: SurveyColumn, rows: SurveyResponse[]): number[] {
  return rows.flatMap((row) => valueList(row.values[column.key]).map(parseNumber).filter((n): n is number => n !== null));
}

export function numberStats(values: number[]): NumberStats | null {
  const n = values.length;
  if (n === 0) return null;
  const sorted = [...values].sort((x, y) => x - y);
  const mean = values.reduce((sum, v) => sum + v, 0) / n;
  const median = n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  const sd = n > 1 ? Math.sqrt(values.reduce((sum, v) => sum + (v - mean) ** 2, 0) / (n - 1)) : 0;
  const frequency = new Map<number, number>();
  for (const v of values) frequency.set(v, (frequency.get(v) ?? 0) + 1);
  const most = Math.max(...frequency.values());
  return { n, mean, median, sd, min: sorted[0], max: sorted[n - 1], mode: [...frequency].filter(([, c]) => c === most).map(([v]) => v) };
}

export function statsText(stats: NumberStats, lang: string): string {
  const part = (key: 'mean' | 'median' | 'sd' | 'min' | 'max', decimals: number) => `${reportLabel(lang, key)} ${formatNumber(stats[key], lang, decimals)}`;
  return [`N = ${formatCount(stats.n, lang)}`, part('mean', 2), part('median', 1), part('sd', 2), part('min', 1), part('max', 1)].join(' · ');
}

/* ---------- Histogram ---------- */

const round6 = (value: number) => String(Number(value.toFixed(6)));

export function histogramBins(values: number[]): Category[] {
  if (values.length === 0) return [];
  const min = Math.min(...values);
  const max = Math.max(...values);
  if (min === max) return [{ label: round6(min), count: values.length }];
  const k = Math.min(12, Math.max(4, Math.ceil(Math.log2(values.length) + 1)));
  const raw = (max - min) / k;
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const width = [1, 2, 2.5, 5, 10].map((f) => f * magnitude).find((w) => w >= raw) ?? 10 * magnitude;
  const start = Math.floor(min / width) * width;
  const bins: Category[] = [];
  for (let a = start; a <= max; a = start + bins.length * width) bins.push({ label: `${round6(a)}–${round6(a + width)}`, count: 0 });
  for (const value of values) bins[Math.min(bins.length - 1, Math.floor((value - start) / width))].count++;
  return bins;
}

/* ---------- Words and quotes ---------- */

const STOP_WORDS = new Set(
  ('il lo la i gli le un uno una di a da in con su per tra fra e o ma che non è sono come più anche se del della dei delle al alla ai ' +
    'alle nel nella nei nelle sul sulla mi ti si ci vi ne questo questa quello quella molto poco essere avere ho hai ha abbiamo hanno ' +
    'the a an of to in on at for with and or but is are was were be been it this that these those as by from not no yes i you he she we ' +
    'they my your our their its very more most der die das ein eine und oder nicht ist sind mit von zu im den dem des auf für es ich du ' +
    'er sie wir el la los las un una y o de del en con por para que no es son se lo al le la les un une et ou de du des en avec pour que ' +
    'ne pas est sont il elle nous vous').split(' '),
);
const WORD = /\p{L}[\p{L}'’-]{2,}/gu;

export function frequentWords(texts: string[], lang: string, limit = 15): Category[] {
  const counts = new Map<string, number>();
  for (const text of texts) {
    let lower: string;
    try {
      lower = text.toLocaleLowerCase(lang || undefined);
    } catch {
      lower = text.toLowerCase();
    }
    for (const word of lower.match(WORD) ?? []) {
      if (!STOP_WORDS.has(word)) counts.set(word, (counts.get(word) ?? 0) + 1);
    }
  }
  const all = [...counts].map(([label, count]) => ({ label, count }));
  const kept = all.length < 12 ? all : all.filter((word) => word.count > 1);
  return kept.sort((x, y) => y.count - x.count).slice(0, limit);
}

const QUOTE_MAX = 400;

export function pickQuotes(texts: string[], limit: number): string[] {
  const seen = new Set<string>();
  const quotes: string[] = [];
  for (const text of [...texts].sort((x, y) => y.length - x.length)) {
    if (quotes.length >= limit) break;
    const head = text.slice(0, 40).toLowerCase();
    if (text.length < 3 || seen.has(head)) continue;
    seen.add(head);
    quotes.push(text.length > QUOTE_MAX ? `${text.slice(0, QUOTE_MAX - 3)}…` : text);
  }
  return quotes;
}

const ORDINAL_WORDS = [
  'per niente', 'poco', 'abbastanza', 'molto', 'moltissimo', 'mai', 'raramente', 'a volte', 'spesso', 'sempre', 'disaccordo',
  "d'accordo", 'd’accordo', 'not at all', 'slightly', 'moderately', 'very', 'never', 'rarely', 'sometimes', 'often', 'always',
  'disagree', 'agree', 'gar nicht', 'stimme', 'nie', 'selten', 'manchmal', 'oft', 'immer', 'nada', 'bastante', 'mucho', 'nunca',
  'siempre', 'desacuerdo', 'de acuerdo',
];

/** Whether labels read as an ordered scale: numbers, or the words of frequency and agreement scales. */
export function looksOrdinal(labels: string[]): boolean {
  if (labels.length < 3) return false;
  if (labels.every((label) => /^\d+(?:[.,]\d+)?$/.test(label.trim()))) return true;
  const joined = labels.join('|').toLowerCase();
  return ORDINAL_WORDS.some((word) => joined.includes(word));
}

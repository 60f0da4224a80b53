// Which table a font name is measured with: Word's East Asian fonts, the free look-alikes'
// names, and for any other name the nearest of the common fonts.
import type { EastAsianRecord, FontStyle, FontTables, WidthRecord } from './tables';

export interface ResolvedFont {
  /** The table the widths come from: the font's own, its Latin companion's or a fallback's. */
  record: WidthRecord;
  eastAsian?: EastAsianRecord;
  /** Whether the name was found in the tables (after the look-alike names). */
  known: boolean;
}

const SUBSTITUTES: Record<string, string> = {
  carlito: 'Calibri',
  caladea: 'Cambria',
  'liberation sans': 'Arial',
  arimo: 'Arial',
  helvetica: 'Arial',
  'liberation serif': 'Times New Roman',
  tinos: 'Times New Roman',
  'liberation mono': 'Courier New',
  cousine: 'Courier New',
  gelasio: 'Georgia',
  p052: 'Palatino Linotype',
};

const EAST_ASIAN_SCRIPT = /[\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Han}\p{Script=Hangul}]/u;
const EAST_ASIAN_WORDS = /hiragino|cjk|source han|pingfang|songti|heiti|kaiti|fangsong|mincho|mingliu|simhei|gungsuh|nanum/i;
const GOTHIC_WORDS = /gothic|ゴシック|hei|黑|黒|sans|고딕|pingfang/i;

function fallbackName(lower: string): string {
  if (lower === 'segoe ui') return 'Calibri';
  if (/mono|courier|code|typewriter/.test(lower)) return 'Courier New';
  if (/times|garamond|palatino|roman|(?<!sans[ -]?)serif/.test(lower)) return 'Times New Roman';
  return 'Arial';
}

export function createFontResolver(tables: FontTables): (name: string) => ResolvedFont {
  const records = new Map(tables.widths.map((r) => [r.name.toLowerCase(), r]));
  const eastAsian = new Map<string, EastAsianRecord>();
  for (const record of tables.eastAsian) {
    for (const name of [record.name, ...record.localNames]) eastAsian.set(name.toLowerCase(), record);
  }
  const byName = (name: string) => tables.eastAsian.find((r) => r.name === name);
  const widthsOf = (name: string) => records.get(name.toLowerCase()) ?? tables.widths[0];
  const cache = new Map<string, ResolvedFont>();

  function resolve(name: string): ResolvedFont {
    const lower = name.trim().toLowerCase();
    const listed = eastAsian.get(lower);
    if (listed) return { record: widthsOf(listed.latin), eastAsian: listed, known: true };
    if (EAST_ASIAN_SCRIPT.test(name) || EAST_ASIAN_WORDS.test(lower)) {
      const family = byName(GOTHIC_WORDS.test(lower) ? 'MS Gothic' : 'MS Mincho');
      if (family) return { record: widthsOf(family.latin), eastAsian: family, known: false };
    }
    const found = records.get((SUBSTITUTES[lower] ?? lower).toLowerCase());
    if (found) return { record: found, known: true };
    return { record: widthsOf(fallbackName(lower)), known: false };
  }

  return (name) => {
    let resolved = cache.get(name);
    if (!resolved) {
      resolved = resolve(name);
      cache.set(name, resolved);
    }
    return resolved;
  };
}

/** The styles to try for a request, nearest first: bold italic falls back to bold, italic to regular. */
export function styleChain(bold: boolean, italic: boolean): FontStyle[] {
  if (bold && italic) return ['boldItalic', 'bold', 'regular'];
  if (bold) return ['bold', 'regular'];
  if (italic) return ['italic', 'regular'];
  return ['regular'];
}

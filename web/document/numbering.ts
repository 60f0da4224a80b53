// Chapter numbers, and the rewriting of numbers that users write into chapter titles
// ("Capitolo 2", "Secondo capitolo", "II – Metodo", "第二章") when chapters move.
import type { Chapter } from './project';

/** chapter id → running number among numbered chapters (1, 2, …), 0 for unnumbered ones. */
export function chapterNumbers(chapters: readonly Chapter[]): Map<string, number> {
  const numbers = new Map<string, number>();
  let n = 0;
  for (const chapter of chapters) numbers.set(chapter.id, chapter.numbered ? ++n : 0);
  return numbers;
}

interface TitleLanguage {
  chapterWord: string;
  ordinals: readonly string[];
  /** further spellings read as ordinals */
  alsoRead?: Record<string, number>;
  /** the ordinal written after the chapter word, where it differs */
  afterWord?: Record<number, string>;
}

const TITLE_LANGUAGES: Record<string, TitleLanguage> = {
  it: {
    chapterWord: 'capitolo',
    ordinals: [
      'primo', 'secondo', 'terzo', 'quarto', 'quinto', 'sesto', 'settimo', 'ottavo', 'nono', 'decimo', 'undicesimo',
      'dodicesimo', 'tredicesimo', 'quattordicesimo', 'quindicesimo', 'sedicesimo', 'diciassettesimo', 'diciottesimo',
      'diciannovesimo', 'ventesimo',
    ],
  },
  en: {
    chapterWord: 'chapter',
    ordinals: [
      'first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth', 'ninth', 'tenth', 'eleventh',
      'twelfth', 'thirteenth', 'fourteenth', 'fifteenth', 'sixteenth', 'seventeenth', 'eighteenth', 'nineteenth',
      'twentieth',
    ],
  },
  de: {
    chapterWord: 'kapitel',
    ordinals: [
      'erstes', 'zweites', 'drittes', 'viertes', 'fünftes', 'sechstes', 'siebtes', 'achtes', 'neuntes', 'zehntes',
      'elftes', 'zwölftes', 'dreizehntes', 'vierzehntes', 'fünfzehntes', 'sechzehntes', 'siebzehntes', 'achtzehntes',
      'neunzehntes', 'zwanzigstes',
    ],
  },
  es: {
    chapterWord: 'capítulo',
    ordinals: [
      'primer', 'segundo', 'tercer', 'cuarto', 'quinto', 'sexto', 'séptimo', 'octavo', 'noveno', 'décimo', 'undécimo',
      'duodécimo', 'decimotercer', 'decimocuarto', 'decimoquinto', 'decimosexto', 'decimoséptimo', 'decimoctavo',
      'decimonoveno', 'vigésimo',
    ],
    alsoRead: { primero: 1, tercero: 3 },
    afterWord: { 1: 'primero', 3: 'tercero' },
  },
  fr: {
    chapterWord: 'chapitre',
    ordinals: [
      'premier', 'deuxième', 'troisième', 'quatrième', 'cinquième', 'sixième', 'septième', 'huitième', 'neuvième',
      'dixième', 'onzième', 'douzième', 'treizième', 'quatorzième', 'quinzième', 'seizième', 'dix-septième',
      'dix-huitième', 'dix-neuvième', 'vingtième',
    ],
  },
  pt: {
    chapterWord: 'capítulo',
    ordinals: [
      'primeiro', 'segundo', 'terceiro', 'quarto', 'quinto', 'sexto', 'sétimo', 'oitavo', 'nono', 'décimo',
      'décimo primeiro', 'décimo segundo', 'décimo terceiro', 'décimo quarto', 'décimo quinto', 'décimo sexto',
      'décimo sétimo', 'décimo oitavo', 'décimo nono', 'vigésimo',
    ],
  },
  ru: {
    chapterWord: 'глава',
    ordinals: [
      'первая', 'вторая', 'третья', 'четвёртая', 'пятая', 'шестая', 'седьмая', 'восьмая', 'девятая', 'десятая',
      'одиннадцатая', 'двенадцатая', 'тринадцатая', 'четырнадцатая', 'пятнадцатая', 'шестнадцатая', 'семнадцатая',
      'восемнадцатая', 'девятнадцатая', 'двадцатая',
    ],
    alsoRead: { четвертая: 4 },
  },
  ar: { chapterWord: 'الفصل', ordinals: [] },
};

/* ---------- Numerals ---------- */

const ROMAN_SYMBOLS = [
  [1000, 'M'], [900, 'CM'], [500, 'D'], [400, 'CD'], [100, 'C'], [90, 'XC'], [50, 'L'], [40, 'XL'],
  [10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I'],
] as const;

/** n in upper-case Roman numerals, greedily from the largest symbol; 0 gives the empty text. */
export function romanNumeral(n: number): string {
  let rest = n;
  let out = '';
  for (const [value, symbol] of ROMAN_SYMBOLS) {
    while (rest >= value) {
      out += symbol;
      rest -= value;
    }
  }
  return out;
}

// Titles are read back for 1 to 39, the numbers written with X, IX, V, IV and I alone.
const ROMAN_VALUES = new Map(Array.from({ length: 39 }, (_, i) => [romanNumeral(i + 1), i + 1]));

function romanValue(text: string): number {
  return ROMAN_VALUES.get(text.toUpperCase()) ?? 0;
}

const HAN_DIGITS = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九'];

function toHan(n: number): string {
  if (n < 10) return HAN_DIGITS[n];
  return `${n >= 20 ? HAN_DIGITS[Math.floor(n / 10)] : ''}十${HAN_DIGITS[n % 10]}`;
}

const HAN_VALUES = new Map(Array.from({ length: 20 }, (_, i) => [toHan(i + 1), i + 1]));

/* ---------- Case ---------- */

/** The replacement in the case of what it replaces: ALL CAPS, Capitalised, or lower case. */
function inCaseOf(original: string, replacement: string): string {
  const hasLetters = original.toLocaleLowerCase() !== original.toLocaleUpperCase();
  if (hasLetters && original === original.toLocaleUpperCase()) return replacement.toLocaleUpperCase();
  const first = original.charAt(0);
  if (first !== first.toLocaleLowerCase()) {
    const lower = replacement.toLocaleLowerCase();
    return lower.charAt(0).toLocaleUpperCase() + lower.slice(1);
  }
  return replacement.toLocaleLowerCase();
}

/* ---------- Title forms ---------- */

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function ordinalValue(table: TitleLanguage, words: string): number {
  const key = words.toLocaleLowerCase().replace(/\s+/g, ' ');
  const index = table.ordinals.indexOf(key);
  return index >= 0 ? index + 1 : (table.alsoRead?.[key] ?? 0);
}

type Form = (text: string, old: number, next: number) => string | null | undefined;
// A form returns undefined when it does not match with the old number, null when it
// matches but cannot write the new one (an ordinal above 20), else the new text.

function ordinalBeforeWord(table: TitleLanguage): Form {
  const pattern = new RegExp(`^(\\s*)([\\p{L}-]+(?:\\s+[\\p{L}-]+)?)(\\s+${escapeRegExp(table.chapterWord)})(?!\\p{L})`, 'iu');
  return (text, old, next) => {
    const m = pattern.exec(text);
    if (!m || ordinalValue(table, m[2]) !== old) return undefined;
    const ordinal = table.ordinals[next - 1];
    if (!ordinal) return null;
    return m[1] + inCaseOf(m[2], ordinal) + m[3] + text.slice(m[0].length);
  };
}

function wordThenNumber(table: TitleLanguage): Form {
  const pattern = new RegExp(`^(\\s*${escapeRegExp(table.chapterWord)}\\s+)(\\d+|[IVXLC]+(?!\\p{L})|\\p{L}+)(?!\\p{L})`, 'iu');
  return (text, old, next) => {
    const m = pattern.exec(text);
    if (!m) return undefined;
    const token = m[2];
    let replacement: string | null | undefined;
    if (/^\d+$/.test(token)) replacement = Number(token) === old ? String(next) : undefined;
    else if (romanValue(token) > 0) replacement = romanValue(token) === old ? inCaseOf(token, romanNumeral(next)) : undefined;
    else if (table.ordinals.length && ordinalValue(table, token) === old) {
      const ordinal = table.afterWord?.[next] ?? table.ordinals[next - 1];
      replacement = ordinal ? inCaseOf(token, ordinal) : null;
    }
    if (replacement == null) return replacement;
    return m[1] + replacement + text.slice(m[0].length);
  };
}

const HAN_CHAPTER = /^(\s*第)(\d+|[一二三四五六七八九十]+)(章)/u;

const hanChapter: Form = (text, old, next) => {
  const m = HAN_CHAPTER.exec(text);
  if (!m) return undefined;
  const digits = /^\d+$/.test(m[2]);
  if ((digits ? Number(m[2]) : (HAN_VALUES.get(m[2]) ?? 0)) !== old) return undefined;
  const number = digits || next > 20 ? String(next) : toHan(next);
  return m[1] + number + text.slice(m[1].length + m[2].length);
};

const LEADING_NUMBER = /^(\s*)(\d+|[IVXLC]+)(?=\s*[.)\-–—:]\s|\.)/u;

const leadingNumber: Form = (text, old, next) => {
  const m = LEADING_NUMBER.exec(text);
  if (!m) return undefined;
  const digits = /^\d+$/.test(m[2]);
  if ((digits ? Number(m[2]) : romanValue(m[2])) !== old) return undefined;
  return m[1] + (digits ? String(next) : romanNumeral(next)) + text.slice(m[0].length);
};

function baseOf(language: string): string {
  return language.split(/[-_]/)[0].toLowerCase();
}

const formsByLanguage = new Map<string, Form[]>();

function formsFor(language: string): Form[] {
  const base = baseOf(language);
  let forms = formsByLanguage.get(base);
  if (!forms) {
    const table = TITLE_LANGUAGES[base];
    forms = [];
    if (table?.ordinals.length) forms.push(ordinalBeforeWord(table));
    if (table) forms.push(wordThenNumber(table));
    if (base === 'zh' || base === 'ja') forms.push(hanChapter);
    forms.push(leadingNumber);
    formsByLanguage.set(base, forms);
  }
  return forms;
}

/** The title with the chapter number written in it changed from old to next, or null when it has none. */
export function renumberTitle(text: string, old: number, next: number, language: string): string | null {
  if (old === 0 || next === 0 || old === next) return null;
  for (const form of formsFor(language)) {
    const result = form(text, old, next);
    if (result !== undefined) return result;
  }
  return null;
}

/** Rewrites the numbers in the titles (and translated titles) of chapters whose number changed. */
export function renumberChapterTitles(
  chapters: readonly Chapter[],
  oldNumbers: ReadonlyMap<string, number>,
  language: string,
): Chapter[] {
  const newNumbers = chapterNumbers(chapters);
  return chapters.map((chapter) => {
    const old = oldNumbers.get(chapter.id);
    const next = newNumbers.get(chapter.id) ?? 0;
    if (old === undefined || old === next) return chapter;
    const title = renumberTitle(chapter.title, old, next, language);
    let translations = chapter.translations;
    for (const [lang, translation] of Object.entries(chapter.translations ?? {})) {
      const translated = renumberTitle(translation.title, old, next, lang);
      if (translated !== null) translations = { ...translations, [lang]: { ...translation, title: translated } };
    }
    if (title === null && translations === chapter.translations) return chapter;
    return { ...chapter, title: title ?? chapter.title, ...(translations ? { translations } : {}) };
  });
}

// The UI language: which one is in force, its string table, and the translate function.
// The interface is written in Italian; the Italian text is the key into every other table.
import { create } from 'zustand';

export interface UiLanguage {
  id: string;
  /** Italian name, translated where it is shown */
  name: string;
  native: string;
  rtl: boolean;
}

export const UI_LANGUAGES: readonly UiLanguage[] = [
  { id: 'it', name: i18nMark('Italiano'), native: 'Italiano', rtl: false },
  { id: 'en', name: i18nMark('Inglese'), native: 'English', rtl: false },
  { id: 'de', name: i18nMark('Tedesco'), native: 'Deutsch', rtl: false },
  { id: 'es', name: i18nMark('Spagnolo'), native: 'Español', rtl: false },
  { id: 'zh', name: i18nMark('Cinese'), native: '中文', rtl: false },
  { id: 'ja', name: i18nMark('Giapponese'), native: '日本語', rtl: false },
  { id: 'ru', name: i18nMark('Russo'), native: 'Русский', rtl: false },
  { id: 'ar', name: i18nMark('Arabo'), native: 'العربية', rtl: true },
];

const UI_LOCALES: Record<string, string> = {
  it: 'it-IT', en: 'en-GB', de: 'de-DE', es: 'es-ES', zh: 'zh-CN', ja: 'ja-JP', ru: 'ru-RU', ar: 'ar',
};

type TableModule = { default: Record<string, string> };

// Each table is a separate chunk, fetched the first time its language is chosen.
const LOCALE_TABLES: Record<string, () => Promise<TableModule>> = {
  en: () => import('./tables/en.json'),
  de: () => import('./tables/de.json'),
  es: () => import('./tables/es.json'),
  zh: () => import('./tables/zh.json'),
  ja: () => import('./tables/ja.json'),
  ru: () => import('./tables/ru.json'),
  ar: () => import('./tables/ar.json'),
};

const STORAGE_KEY = 'scriptor.uiLang';

// Maps, not plain objects: a key such as "constructor" must not reach the prototype.
const loadedTables = new Map<string, Map<string, string>>([['it', new Map()]]);
let currentLang = 'it';
let currentTable = loadedTables.get('it')!;

export const useUiLanguage = create<{ lang: string; version: number }>(() => ({ lang: 'it', version: 0 }));

/** Marks an Italian text kept in a constant table; it is translated where it is shown. */
export function i18nMark(key: string): string {
  return key;
}

const PLACEHOLDER = /\{(\w+)\}/g;

/** The text in the UI language; {name} placeholders named in vars are replaced in one pass. */
export function translate(key: string, vars?: Record<string, string | number>): string {
  const text = currentTable.get(key) || key;
  if (!vars) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) => (Object.hasOwn(vars, name) ? String(vars[name]) : whole));
}

/** translate, re-rendering the calling component whenever the language changes. */
export function useTranslate(): typeof translate {
  useUiLanguage((state) => state.version);
  return translate;
}

export function getUiLanguage(): string {
  return currentLang;
}

/** Locale tag for dates, times and numbers in the UI language. */
export function uiLocale(): string {
  return UI_LOCALES[currentLang] ?? 'it-IT';
}

function isUiLanguage(id: unknown): id is string {
  return typeof id === 'string' && UI_LANGUAGES.some((language) => language.id === id);
}

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** The stored choice, else the system language when it is a UI language, else Italian. */
export function detectUiLanguage(): string {
  let stored: string | null = null;
  try {
    stored = storage()?.getItem(STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  if (isUiLanguage(stored)) return stored;
  const system = (typeof navigator === 'undefined' ? '' : navigator.language || 'it').slice(0, 2).toLowerCase();
  return isUiLanguage(system) ? system : 'it';
}

export function applyLanguageDirection(id: string): void {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  root.lang = id;
  root.dir = UI_LANGUAGES.find((language) => language.id === id)?.rtl ? 'rtl' : 'ltr';
}

async function loadTable(id: string): Promise<Map<string, string>> {
  const known = loadedTables.get(id);
  if (known) return known;
  const loader = LOCALE_TABLES[id];
  const table = loader ? new Map(Object.entries((await loader()).default)) : new Map<string, string>();
  loadedTables.set(id, table);
  return table;
}

let latestRequest = 0;

/** Loads the language's table and puts the language in force; fails (changing nothing) when the table cannot load. */
export async function setUiLanguage(id: string): Promise<void> {
  const request = ++latestRequest;
  const table = await loadTable(id);
  // A later choice made while this table was loading wins.
  if (request !== latestRequest) return;
  currentLang = id;
  currentTable = table;
  try {
    storage()?.setItem(STORAGE_KEY, id);
  } catch {
    // not remembered; the language still changes
  }
  applyLanguageDirection(id);
  useUiLanguage.setState((state) => ({ lang: id, version: state.version + 1 }));
}

/** Puts the detected language in force before the first render; never fails. */
export async function initUiLanguage(): Promise<void> {
  try {
    await setUiLanguage(detectUiLanguage());
  } catch (e) {
    console.warn('lingua', e);
  }
}

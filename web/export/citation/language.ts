// The document language that the citation formatters write in. It is set by the notes
// index and the bibliography from the project they format; direct calls use the last one.
import { docLabel, type DocLabelKey } from '../../document/labels';
import { baseLanguage } from '../../document/languageTag';

let current = 'it';

export function setCitationLanguage(lang: string): void {
  current = lang || 'it';
}

export function citationLanguage(): string {
  return current;
}

export function L(key: DocLabelKey): string {
  return docLabel(current, key);
}

export function Q(text: string): string {
  const base = baseLanguage(current);
  if (base === 'en' || base === 'zh' || base === 'ja' || base === 'pt') return `“${text}”`;
  if (base === 'de') return `„${text}“`;
  return `«${text}»`;
}

// A locale the platform accepts for the current language (a malformed tag falls back to its base).
function locale(): string {
  for (const candidate of [current, baseLanguage(current)]) {
    try {
      return Intl.getCanonicalLocales(candidate)[0];
    } catch {
      // try the next candidate
    }
  }
  return 'it';
}

export function upperCase(text: string): string {
  return text.toLocaleUpperCase(locale());
}

// The accessed date (an ISO date, optionally with a time) as a long date of the document
// language; any other text, or an impossible day, as stored.
export function longDate(text: string): string {
  const iso = /^(\d{4})-(\d{2})-(\d{2})(?:[T ]\S*)?$/.exec(text.trim());
  if (!iso) return text;
  const [year, month, day] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
  // The calendar day as written, not midnight UTC shifted into the local zone.
  const date = new Date(year, month - 1, day);
  if (date.getMonth() !== month - 1 || date.getDate() !== day) return text;
  return new Intl.DateTimeFormat(locale(), { day: 'numeric', month: 'long', year: 'numeric' }).format(date);
}

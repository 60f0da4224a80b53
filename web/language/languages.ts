// Thesis languages: the codes offered, their display names and writing direction.
import { uiLocale } from '../i18n';
import { baseLanguage } from '../document/languageTag';

export const LANGUAGE_CODES: readonly string[] = (
  'aa ab af ak am an ar as av ay az ba be bg bi bm bn bo br bs ca ce ch co cr cs cu cv cy da de dv dz ee el en eo es et eu ' +
  'fa ff fi fj fo fr fy ga gd gl gn gu gv ha he hi ho hr ht hu hy hz ia id ie ig ii ik io is it iu ja jv ka kg ki kj kk kl ' +
  'km kn ko kr ks ku kv kw ky la lb lg li ln lo lt lu lv mg mh mi mk ml mn mr ms mt my na nb nd ne ng nl nn no nr nv ny oc ' +
  'oj om or os pa pi pl ps pt qu rm rn ro ru rw sa sc sd se sg si sk sl sm sn so sq sr ss st su sv sw ta te tg th ti tk tl ' +
  'tn to tr ts tt tw ty ug uk ur uz ve vi vo wa wo xh yi yo za zh zh-Hant pt-BR zu'
).split(' ');

export const RTL_LANGUAGES: readonly string[] = ['ar', 'he', 'fa', 'ur', 'ps', 'sd', 'ug', 'yi', 'dv', 'ks', 'ku'];

export interface LanguageOption {
  code: string;
  name: string;
  native: string;
}

export function isRtlLanguage(code: string): boolean {
  return RTL_LANGUAGES.includes(baseLanguage(code));
}

export function languageBadge(code: string): string {
  return code.toUpperCase();
}

/** The language's name in `locale`, capitalised there; the code itself when unknown. */
export function languageName(code: string, locale: string = uiLocale()): string {
  try {
    const name = new Intl.DisplayNames([locale], { type: 'language', fallback: 'none' }).of(code);
    if (!name) return code;
    return name.charAt(0).toLocaleUpperCase(locale) + name.slice(1);
  } catch {
    return code;
  }
}

export function nativeLanguageName(code: string): string {
  return languageName(code, code);
}

export function languageOptions(): LanguageOption[] {
  const collator = new Intl.Collator(uiLocale());
  return LANGUAGE_CODES.map((code) => ({ code, name: languageName(code), native: nativeLanguageName(code) })).sort((a, b) =>
    collator.compare(a.name, b.name),
  );
}

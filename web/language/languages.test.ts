import { describe, expect, it } from 'vitest';
import { baseLanguage } from '../document/languageTag';
import { isRtlLanguage, LANGUAGE_CODES, languageName, nativeLanguageName } from './languages';

describe('thesis languages', () => {
  it('offers 184 codes ending with the regional ones before zu', () => {
    expect(LANGUAGE_CODES).toHaveLength(184);
    expect(LANGUAGE_CODES.slice(-4)).toEqual(['zh', 'zh-Hant', 'pt-BR', 'zu']);
  });

  it('names languages in a locale, capitalised, and falls back to the code', () => {
    expect(languageName('de', 'it')).toBe('Tedesco');
    expect(languageName('it', 'en')).toBe('Italian');
    expect(nativeLanguageName('fr')).toBe('Français');
    expect(languageName('qq', 'en')).toBe('qq');
  });

  it('tells the writing direction from the base code', () => {
    expect(baseLanguage('pt-BR')).toBe('pt');
    expect(['ar', 'he-IL', 'ku', 'it', 'zh-Hant'].map(isRtlLanguage)).toEqual([true, true, true, false, false]);
  });
});

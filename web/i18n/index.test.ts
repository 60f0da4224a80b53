// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { detectUiLanguage, getUiLanguage, initUiLanguage, setUiLanguage, translate, uiLocale, useUiLanguage } from '.';

function systemLanguage(language: string) {
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(language);
}

beforeEach(() => localStorage.clear());
afterEach(async () => {
  vi.restoreAllMocks();
  await setUiLanguage('it');
});

describe('translate', () => {
  it.each([
    [{ n: 3 }, '3 parole'],
    [{}, '{n} parole'],
    [{ count: 3 }, '{n} parole'],
    [undefined, '{n} parole'],
    [{ n: '{m}', m: 'x' }, '{m} parole'],
  ])('replaces placeholders named in %j once', (vars, expected) => {
    expect(translate('{n} parole', vars)).toBe(expected);
  });

  it('does not read the prototype of the table', async () => {
    await setUiLanguage('en');
    expect(translate('constructor')).toBe('constructor');
  });

  it('uses the table of the language in force and keeps missing texts Italian', async () => {
    await setUiLanguage('es');
    expect(translate('Nuovo capitolo')).toBe('Nuevo capítulo');
    expect(translate('Un testo che nessuna tabella conosce')).toBe('Un testo che nessuna tabella conosce');
    expect(uiLocale()).toBe('es-ES');
  });
});

describe('language choice', () => {
  it.each([
    ['de-AT', null, 'de'],
    ['zh-TW', null, 'zh'],
    ['pt-BR', null, 'it'],
    ['', null, 'it'],
    ['de-DE', 'fr', 'de'],
    ['de-DE', 'ja', 'ja'],
  ])('system %j with stored %j gives %s', (system, stored, expected) => {
    systemLanguage(system);
    if (stored) localStorage.setItem('scriptor.uiLang', stored);
    expect(detectUiLanguage()).toBe(expected);
  });

  it('stores the start-up choice and announces each change', async () => {
    systemLanguage('de-AT');
    const version = useUiLanguage.getState().version;
    await initUiLanguage();
    expect(getUiLanguage()).toBe('de');
    expect(localStorage.getItem('scriptor.uiLang')).toBe('de');
    expect(useUiLanguage.getState()).toEqual({ lang: 'de', version: version + 1 });
  });

  it('switches the page direction for Arabic and back', async () => {
    await setUiLanguage('ar');
    expect([document.documentElement.dir, document.documentElement.lang]).toEqual(['rtl', 'ar']);
    await setUiLanguage('en');
    expect([document.documentElement.dir, document.documentElement.lang]).toEqual(['ltr', 'en']);
  });

  it('still changes the language when storage refuses', async () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    await setUiLanguage('ru');
    expect(getUiLanguage()).toBe('ru');
  });
});

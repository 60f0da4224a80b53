import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { FIXED_RULES, startLanguageToolFake, type LanguageToolFake } from '../../tests/browser/languageToolFake.mjs';
import { installFakeShell, installProxyShell } from '../testing/fakeShell';
import { useTestSettings } from '../testing/settings';
import type { AppSettings } from '../../document/settings';
import { LANGUAGETOOL_SPACING_MS, languageToolCheck, languageToolEndpoint, languageToolLocale, proofreadMode } from './languageTool';
import { dictionaryShell, SMALL_ITALIAN, testDictionary } from './testing/dictionaries';

let fake: LanguageToolFake;

beforeAll(async () => {
  fake = await startLanguageToolFake();
});
afterAll(() => fake.close());
afterEach(() => {
  fake.forms.length = 0;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

let clock = Date.now();

/** Settings against the fake; each call moves the page's clock past the request spacing first. */
function against(patch: Partial<AppSettings> = {}, dictionaries = dictionaryShell([])) {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime((clock += 10 * LANGUAGETOOL_SPACING_MS));
  installProxyShell(dictionaries.dictRead);
  useTestSettings({ ltServer: fake.url, ...dictionaries.settings, ...patch });
}

async function check(text: string, lang = 'it', patch: Partial<AppSettings> = {}, dictionaries = dictionaryShell([])) {
  against(patch, dictionaries);
  return languageToolCheck(text, lang);
}

describe('the request', () => {
  it.each([
    ['no credentials', {}, null],
    ['a user without a key', { ltUser: 'anna' }, null],
    ['a key without a user', { ltKey: 'k' }, null],
    ['both, trimmed', { ltUser: ' anna ', ltKey: ' k1 ' }, ['anna', 'k1']],
  ])('sends text, language and level picky, with %s', async (_name, patch, credentials) => {
    await check('Una casa.', 'it', patch);
    const [{ form, headers }] = fake.forms;
    expect([form.get('text'), form.get('language'), form.get('level')]).toEqual(['Una casa.', 'it', 'picky']);
    expect(form.has('username') ? [form.get('username'), form.get('apiKey')] : null).toEqual(credentials);
    expect(headers['content-type']).toBe('application/x-www-form-urlencoded');
    expect(headers.accept).toBe('application/json');
  });

  it.each([
    ['', 'https://api.languagetool.org/v2/check'],
    ['   ', 'https://api.languagetool.org/v2/check'],
    [' http://127.0.0.1:8081/ ', 'http://127.0.0.1:8081/v2/check'],
    ['https://lt.example.org/api', 'https://lt.example.org/api/v2/check'],
  ])('server setting %j posts to %s', (server, endpoint) => {
    expect(languageToolEndpoint(server)).toBe(endpoint);
  });

  it.each(['http://lt example.org', 'ftp://lt.example.org', 'javascript:alert(1)', 'lt.example.org'])('refuses the server %j with a readable error', async (server) => {
    await expect(check('Una casa.', 'it', { ltServer: server })).rejects.toThrow(/LanguageTool/);
    expect(fake.forms).toHaveLength(0);
  });

  it.each([
    ['en-GB', 'en-GB'], ['EN-gb', 'en-GB'], ['pt_BR', 'pt-BR'], ['de-CH', 'de-CH'], ['de-AT', 'de-DE'],
    ['en', 'en-US'], ['pt', 'pt-PT'], ['zh-TW', 'zh-CN'], ['ast', 'ast-ES'], ['it-IT', 'it'], ['la', null], ['he', null],
  ])('language %s is sent as %s', (lang, code) => {
    expect(languageToolLocale(lang)).toBe(code);
  });

  it('sends nothing for an unsupported language or a blank text', async () => {
    expect(await check('Lorem ipsum.', 'la')).toEqual([]);
    expect(await check('  \n ', 'it')).toEqual([]);
    expect(fake.forms).toHaveLength(0);
  });

  it('keeps requests of the whole page 3.2 s apart', async () => {
    against();
    vi.useFakeTimers({ toFake: ['Date', 'setTimeout'] });
    vi.setSystemTime((clock += 10 * LANGUAGETOOL_SPACING_MS));
    const sent: number[] = [];
    installFakeShell(() => {
      sent.push(Date.now());
      return { status: 200, body: '{"matches":[]}', location: null };
    });
    const checks = [languageToolCheck('Prima casa.', 'it'), languageToolCheck('Seconda casa.', 'it'), languageToolCheck('Terza casa.', 'it')];
    await vi.advanceTimersByTimeAsync(LANGUAGETOOL_SPACING_MS - 1);
    expect(sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1 + LANGUAGETOOL_SPACING_MS);
    await Promise.all(checks);
    expect(sent.map((at) => at - sent[0])).toEqual([0, LANGUAGETOOL_SPACING_MS, 2 * LANGUAGETOOL_SPACING_MS]);
  });

  it.each([
    [429, 'Too many requests', 'LanguageTool 429'],
    [500, 'oops', 'LanguageTool 500'],
    [200, 'not json', 'Risposta di LanguageTool non leggibile'],
    [200, '{"software":{}}', 'Risposta di LanguageTool non leggibile'],
  ])('status %i with body %j fails with %j', async (status, body, message) => {
    against();
    fake.queue({ status, body });
    await expect(languageToolCheck('Una casa.', 'it')).rejects.toThrow(message);
  });
});

describe('the answer', () => {
  it.each(FIXED_RULES.map((rule) => [rule.id, rule.issueType, rule.category]))('rule %s (%s, %s) gets its kind', async (id) => {
    const expected: Record<string, string> = {
      PIU_MIGLIORE: 'grammar', A_LIVELLO_DI: 'style', ENFASI: 'style', AL_FINE_DI: 'style', PAROLA_RIPETUTA: 'style', ECC_PUNTI: 'grammar',
    };
    const rule = FIXED_RULES.find((r) => r.id === id)!;
    const issues = await check(`Qui ${rule.phrase} qui.`);
    expect(issues.find((issue) => issue.ruleId === id)?.kind).toBe(expected[id]);
  });

  it('turns hunspell misspellings into spelling issues at UTF-16 offsets, at most six corrections', async () => {
    const text = 'Qui 😀 un erore ecc... finale.';
    const issues = await check(text);
    const spelling = issues.find((issue) => issue.kind === 'spelling')!;
    expect(text.slice(spelling.offset, spelling.offset + spelling.length)).toBe('erore');
    expect(spelling.replacements).toContain('errore');
    expect(spelling.replacements.length).toBeLessThanOrEqual(6);
    expect(issues.find((issue) => issue.ruleId === 'ECC_PUNTI')?.replacements).toEqual(['ecc.', 'eccetera', 'e così via', 'etc.', 'ecc', 'e altro']);
  });

  it.each([
    ['a personal word, in any case', { personalWords: ['EROre'] }, []],
    ['a word of an imported word list', {}, [testDictionary('lt-words', 'it', { words: ['erore'] })]],
    ['a word of an imported Hunspell dictionary', {}, [testDictionary('lt-pair', 'it', { aff: 'SET UTF-8\n', dic: '1\nerore\n' })]],
  ])('silences a misspelling that is %s', async (_name, patch, dictionaries) => {
    const issues = await check('Un erore qui.', 'it', patch, dictionaryShell(dictionaries));
    expect(issues.filter((issue) => issue.kind === 'spelling')).toEqual([]);
  });

  it('keeps grammar issues on a personal word', async () => {
    const issues = await check('Assolutamente sì.', 'it', { personalWords: ['assolutamente'] });
    expect(issues.map((issue) => issue.ruleId)).toEqual(['ENFASI']);
  });

  it('drops matches outside the text or with broken places, and replacements without a text', async () => {
    against();
    const match = (fields: object) => ({ message: 'm', shortMessage: 's', replacements: [{ value: 'ok' }], rule: { id: 'R', issueType: 'grammar', category: { id: 'GRAMMAR' } }, ...fields });
    const matches = [
      match({ offset: 0, length: 3, replacements: [{ value: 'ok' }, { value: 7 }, {}, null, { value: '' }] }),
      match({ offset: -1, length: 2 }),
      match({ offset: 1.5, length: 2 }),
      match({ offset: '2', length: 2 }),
      match({ offset: 5, length: 20 }),
      match({ offset: 1, length: null }),
      match({ offset: 2, length: 1, message: '<b>x</b>', rule: null }),
      7,
    ];
    fake.queue({ status: 200, contentType: 'application/json', body: JSON.stringify({ matches }) });
    const issues = await languageToolCheck('Una casa.', 'it');
    expect(issues.map((i) => [i.offset, i.length, i.replacements, i.message, i.ruleId])).toEqual([
      [0, 3, ['ok', ''], 'm', 'R'],
      [2, 1, ['ok'], '<b>x</b>', ''],
    ]);
  });
});

describe('the mode', () => {
  it.each([
    ['languagetool', 'it', [], 'languagetool'],
    ['languagetool', 'la', [], null],
    ['languagetool', 'la', [testDictionary('la-pair', 'la', SMALL_ITALIAN)], 'dictionaries'],
    ['languagetool', 'la', [testDictionary('la-list', 'la', { words: ['x'] })], null],
    ['dictionaries', 'it', [testDictionary('it-pair', 'it', SMALL_ITALIAN)], 'dictionaries'],
    ['dictionaries', 'it', [], null],
    ['native', 'it', [testDictionary('it-pair', 'it', SMALL_ITALIAN)], null],
    ['off', 'it', [], null],
  ] as const)('%s for %s with %o checks with %s', (spellcheck, lang, dictionaries, mode) => {
    useTestSettings({ spellcheck, ...dictionaryShell([...dictionaries]).settings });
    expect(proofreadMode(lang)).toBe(mode);
  });
});

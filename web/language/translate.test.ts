import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppSettings } from '../document/settings';
import { installProxyShell } from './testing/fakeShell';
import { startLoopbackServer, type FakeReply, type FakeRequest, type LoopbackServer } from './testing/loopbackServer';

// Fake services shaped after the four engines' APIs and an OpenAI-compatible chat.
type Service = (request: FakeRequest) => FakeReply;
const ok: Record<string, Service> = {
  deeplLanguages: () => ({ json: [{ language: 'en-gb' }, { language: 'DE' }, { language: 'PT-PT' }] }),
  deepl: (r) => ({ json: { translations: r.json<{ text: string[] }>().text.map((text) => ({ text: `deepl:${text}` })) } }),
  microsoftLanguages: () => ({ json: { translation: { en: {}, de: {}, JA: {} } } }),
  microsoft: (r) => ({ json: r.json<{ Text: string }[]>().map((s) => ({ translations: [{ text: `ms:${s.Text}` }] })) }),
  google: (r) => ({ json: { data: { translations: r.json<{ q: string[] }>().q.map((q) => ({ translatedText: `g:${q}` })) } } }),
  mymemory: (r) => ({ json: { responseStatus: 200, responseData: { translatedText: `mm:${r.query.get('q')}` } } }),
  chat: (r) => ({ json: { choices: [{ message: { content: aiReply(r.json<{ messages: { content: string }[] }>().messages[1].content) } }] } }),
};
let services: Record<string, Service>;
let aiReply: (user: string) => string;
const echoSegments = (user: string) =>
  [...user.matchAll(/<seg n="(\d+)">(?:<source>)?(.*?)(?:<\/source>.*)?<\/seg>/g)].map((m) => `<seg n="${m[1]}">ai:${m[2]}</seg>`).join('\n');

function route(request: FakeRequest): FakeReply {
  const p = request.path;
  const name = p.endsWith('/v2/languages') ? 'deeplLanguages' : p.endsWith('/v2/translate') ? 'deepl'
    : p === '/ms/languages' ? 'microsoftLanguages' : p === '/ms/translate' ? 'microsoft'
    : p.startsWith('/language/translate') ? 'google' : p === '/mm/get' ? 'mymemory' : 'chat';
  return services[name](request);
}

let server: LoopbackServer;
beforeAll(async () => {
  server = await startLoopbackServer(route);
});
afterAll(() => server.close());
beforeEach(() => {
  services = { ...ok };
  aiReply = echoSegments;
  installProxyShell();
});
afterEach(() => {
  server.requests.length = 0;
  vi.unstubAllGlobals();
});

// Every case starts a fresh page: empty memory, MyMemory free, no language lists.
async function freshPage(settings: Partial<AppSettings>) {
  vi.resetModules();
  const { useAppSettings, DEFAULT_APP_SETTINGS } = await import('../document/settings');
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, ...settings }, loaded: true });
  const engines = await import('./engines');
  Object.assign(engines.TRANSLATION_ENDPOINTS, {
    deeplFree: `${server.url}/free`, deeplPaid: `${server.url}/pro`, microsoft: `${server.url}/ms`, google: server.url, mymemory: `${server.url}/mm`,
  });
  return { ...(await import('./translate')), ...(await import('./translationError')), engines };
}

const auto = { engine: 'auto', reviser: 'off', combine: false };
const openai = { openaiBaseUrl: `http://127.0.0.1:1/v1`, openaiModel: 'm' };
const paths = () => server.requests.map((r) => r.path);

describe('translateSegments', () => {
  it('uses MyMemory without keys, then answers the same pass from memory', async () => {
    const { translateSegments } = await freshPage({ mymemoryEmail: 'me@x.test' });
    expect(await translateSegments(['Ciao.'], 'it', 'en', auto)).toEqual({ texts: ['mm:Ciao.'], engine: 'MyMemory' });
    expect(server.requests[0].query.get('langpair')).toBe('it|en');
    expect(server.requests[0].query.get('de')).toBe('me@x.test');
    expect(await translateSegments(['Ciao.'], 'it', 'en', auto)).toEqual({ texts: ['mm:Ciao.'], engine: 'memoria' });
    expect(server.requests).toHaveLength(1);
    // a partial hit translates everything again
    expect((await translateSegments(['Ciao.', 'Nuovo.'], 'it', 'en', auto)).engine).toBe('MyMemory');
  });

  it('blocks MyMemory until its quota frees up', async () => {
    services.mymemory = () => ({ json: { quotaFinished: true, responseStatus: 429, responseDetails: 'NEXT AVAILABLE IN 3 HOURS 20 MINUTES 5 SECONDS' } });
    const { translateSegments } = await freshPage({});
    const start = Date.now();
    const first = await translateSegments(['Uno.'], 'it', 'en', auto).catch((e) => e);
    expect(first).toMatchObject({ message: 'Limite giornaliero di MyMemory raggiunto', code: 'quota' });
    expect(first.until - start).toBeGreaterThanOrEqual(201 * 60_000);
    expect(first.until - start).toBeLessThan(201 * 60_000 + 5_000);
    const again = await translateSegments(['Due.'], 'it', 'en', auto).catch((e) => e);
    expect(again).toMatchObject({ code: 'quota', until: first.until });
    expect(server.requests).toHaveLength(1);
  });

  it('falls back from a chosen DeepL without the target to Microsoft, Google and MyMemory in order', async () => {
    services.microsoft = () => ({ status: 403, body: 'denied' });
    services.google = () => ({ status: 429, body: 'slow down' });
    const { translateSegments } = await freshPage({ deeplKey: 'k:fx', microsoftKey: 'm', googleKey: 'g' });
    const result = await translateSegments(['Testo.'], 'it', 'ja', { ...auto, engine: 'deepl' });
    expect(result.engine).toBe('MyMemory');
    expect(paths()).toEqual(['/free/v2/languages', '/ms/languages', '/ms/translate', '/language/translate/v2', '/mm/get']);
    expect(server.requests[0].headers.authorization).toBe('DeepL-Auth-Key k:fx');
  });

  it('maps DeepL codes and uses the paid address for other keys', async () => {
    const { translateSegments } = await freshPage({ deeplKey: 'paid' });
    expect((await translateSegments(['a'], 'it', 'en', auto)).texts).toEqual(['deepl:a']);
    await translateSegments(['b'], 'it', 'pt', auto);
    const bodies = server.requests.filter((r) => r.path === '/pro/v2/translate').map((r) => r.json());
    expect(bodies).toEqual([
      { text: ['a'], source_lang: 'IT', target_lang: 'EN-GB', tag_handling: 'xml', formality: 'prefer_more' },
      { text: ['b'], source_lang: 'IT', target_lang: 'PT-PT', tag_handling: 'xml', formality: 'prefer_more' },
    ]);
    expect(paths().filter((p) => p.endsWith('languages'))).toHaveLength(1);
  });

  it('an engine that answers fewer texts than asked fails and the next one is tried', async () => {
    services.google = () => ({ json: { data: { translations: [{ translatedText: 'solo uno' }] } } });
    const { translateSegments } = await freshPage({ googleKey: 'g' });
    expect((await translateSegments(['a', 'b'], 'it', 'en', auto)).texts).toEqual(['mm:a', 'mm:b']);
  });

  it('throws the last engine error when nothing succeeds', async () => {
    services.google = () => ({ status: 403, body: 'API key not valid' });
    services.mymemory = () => ({ status: 502, body: '<html>bad gateway</html>' });
    const { translateSegments } = await freshPage({ googleKey: 'g' });
    await expect(translateSegments(['a'], 'it', 'en', auto)).rejects.toMatchObject({ code: 'other', message: 'HTTP 502: <html>bad gateway</html>' });
  });

  it('lets the AI translate when every engine failed', async () => {
    services.mymemory = () => ({ status: 500, body: 'down' });
    const { translateSegments } = await freshPage({ ...openai, openaiBaseUrl: `${server.url}/v1` });
    expect(await translateSegments(['a'], 'it', 'en', auto)).toEqual({ texts: ['ai:a'], engine: 'IA' });
  });

  it('engine "ai" takes the automatic AI when the reviser has no key, and names the missing AI', async () => {
    let page = await freshPage({ openaiBaseUrl: `${server.url}/v1`, openaiModel: 'm' });
    expect(await page.translateSegments(['x'], 'it', 'en', { engine: 'ai', reviser: 'claude', combine: false })).toEqual({ texts: ['ai:x'], engine: 'IA' });
    page = await freshPage({ openaiBaseUrl: '' });
    await expect(page.translateSegments(['x'], 'it', 'en', { ...auto, engine: 'ai' })).rejects.toThrow(
      'Nessuna IA configurata: aggiungi la chiave nelle impostazioni',
    );
  });

  it('a reply without the second of three segments fails the batch; a fenced reply is read', async () => {
    const page = await freshPage({ openaiBaseUrl: `${server.url}/v1`, openaiModel: 'm' });
    const ai = { ...auto, engine: 'ai' };
    aiReply = (user) => echoSegments(user).split('\n').filter((_, i) => i !== 1).join('\n');
    await expect(page.translateSegments(['a', 'b', 'c'], 'it', 'en', ai)).rejects.toThrow('Risposta dell’IA incompleta');
    aiReply = (user) => '```xml\n' + echoSegments(user).replace(/>ai:/g, '>  ai:') + '\n```';
    expect((await page.translateSegments(['a', 'b', 'c'], 'it', 'en', ai)).texts).toEqual(['ai:a', 'ai:b', 'ai:c']);
  });

  it('revises and combines two machine results', async () => {
    const page = await freshPage({ deeplKey: 'k', microsoftKey: 'm', openaiBaseUrl: `${server.url}/v1`, openaiModel: 'm' });
    const result = await page.translateSegments(['Testo <i>bello</i>.'], 'it', 'de', { engine: 'auto', reviser: 'openai', combine: true });
    expect(result).toEqual({ texts: ['ai:Testo <i>bello</i>.'], engine: 'DeepL + Microsoft Translator → IA' });
    const chat = server.requests.find((r) => r.path === '/v1/chat/completions')!;
    const user = chat.json<{ messages: { content: string }[] }>().messages[1].content;
    expect(user).toContain('<seg n="1"><source>Testo <i>bello</i>.</source><candidate engine="DeepL">deepl:Testo <i>bello</i>.</candidate><candidate engine="Microsoft Translator">ms:Testo <i>bello</i>.</candidate></seg>');
    expect(user).toMatch(/\n\nFor each segment, compare the machine translations/);
  });

  it('keeps the machine result when the reviser fails', async () => {
    aiReply = () => 'nothing useful';
    const page = await freshPage({ googleKey: 'g', openaiBaseUrl: `${server.url}/v1`, openaiModel: 'm' });
    expect(await page.translateSegments(['a'], 'it', 'en', { engine: 'google', reviser: 'openai', combine: false })).toEqual({ texts: ['g:a'], engine: 'Google Cloud Translation' });
  });

  it('sends the AI batches of a little over 6,000 characters', async () => {
    const page = await freshPage({ openaiBaseUrl: `${server.url}/v1`, openaiModel: 'm' });
    const segments = ['a'.repeat(4000), 'b'.repeat(2500), 'c'.repeat(10)];
    expect((await page.translateSegments(segments, 'it', 'en', { ...auto, engine: 'ai' })).texts).toHaveLength(3);
    expect(server.requests).toHaveLength(2);
  });

  it('tests one engine with the fixed sentence', async () => {
    const page = await freshPage({});
    expect(await page.testTranslationEngine('mymemory')).toBe('mm:La tesi analizza la <i>mobilità dolce</i> nelle città italiane<x id="0"/>.');
    await expect(page.testTranslationEngine('babel')).rejects.toThrow('Motore sconosciuto');
  });
});

describe('error classification', () => {
  it.each([
    ['HTTP 403: {"message":"Forbidden"}', 'auth', 'Chiave non valida o scaduta'],
    ['Invalid API key provided', 'auth', 'Chiave non valida o scaduta'],
    ['HTTP 456: Quota exceeded', 'quota', 'Limite del servizio raggiunto'],
    ['HTTP 4290: strange', 'other', 'HTTP 4290: strange'],
    ['network error: Could not resolve host: api.deepl.com', 'network', 'Nessuna connessione al servizio di traduzione'],
    ['Failed to fetch', 'network', 'Nessuna connessione al servizio di traduzione'],
    ['Qualcosa di strano', 'other', 'Qualcosa di strano'],
  ])('%s is %s', async (text, code, message) => {
    const { toTranslationError } = await import('./translationError');
    expect(toTranslationError(new Error(text))).toMatchObject({ code, message });
  });

  it('MyMemory quota texts without hours and minutes block for one hour', async () => {
    const { mymemoryQuotaReset } = await import('./engines');
    expect(mymemoryQuotaReset('3 hours20 minutes', 0)).toBe(201 * 60_000);
    expect(mymemoryQuotaReset('TRY TOMORROW', 0)).toBe(60 * 60_000);
  });
});

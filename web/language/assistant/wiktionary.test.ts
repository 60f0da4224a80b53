import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installProxyShell } from '../testing/fakeShell';
import { startLoopbackServer, type LoopbackServer } from '../testing/loopbackServer';
import { readWiktionaryPage, WIKTIONARY_ENDPOINTS, wiktionaryLookup } from './wiktionary';

const fixture = (edition: string) => fs.readFileSync(path.join(__dirname, 'fixtures', `${edition}.wikitext`), 'utf8');

/** The page each edition's fake holds; every other title is missing. */
const PAGES: Record<string, Record<string, unknown>> = {
  it: { errore: fixture('it') },
  en: { mistake: fixture('en'), broken: 42 },
  de: { Fehler: fixture('de') },
  es: { error: fixture('es') },
  fr: { erreur: fixture('fr') },
  ru: { ошибка: fixture('ru') },
};

let server: LoopbackServer;
const original = { ...WIKTIONARY_ENDPOINTS };

beforeAll(async () => {
  server = await startLoopbackServer((request) => {
    const edition = request.path.split('/')[1];
    const page = request.query.get('page') ?? '';
    const wikitext = PAGES[edition]?.[page];
    if (request.path.slice(edition.length + 1) !== '/w/api.php' || wikitext === undefined) {
      return { json: { error: { code: 'missingtitle', info: "The page you specified doesn't exist." } } };
    }
    return { json: { parse: { title: page, pageid: 1, wikitext } }, headers: { 'Access-Control-Allow-Origin': '*' } };
  });
  for (const edition of Object.keys(WIKTIONARY_ENDPOINTS) as (keyof typeof WIKTIONARY_ENDPOINTS)[]) {
    WIKTIONARY_ENDPOINTS[edition] = `${server.url}/${edition}/w/api.php`;
  }
});
afterAll(async () => {
  Object.assign(WIKTIONARY_ENDPOINTS, original);
  await server.close();
});
beforeEach(() => {
  server.requests.length = 0;
  installProxyShell();
});

describe('reading each edition', () => {
  it.each([
    ['it', 'errore', ['sbaglio', 'svista', 'inesattezze', 'refuso', 'colpa'], ['correttezza', 'esattezza'], ['errore di stampa: refuso', 'per errore: senza volerlo']],
    ['en', 'mistake', ['slip', 'gaffe', 'error', 'blunder'], ['accuracy'], ['to make a mistake', 'and no mistake']],
    ['de', 'Fehler', ['Irrtum', 'Versehen', 'Schnitzer'], ['Richtigkeit'], ['einen Fehler machen', 'aus Fehlern lernen']],
    ['es', 'error', ['yerro', 'equivocación', 'fallo'], ['acierto'], ['error de bulto', 'por error']],
    ['fr', 'erreur', ['faute', 'méprise', 'bévue'], ['vérité'], ['par erreur', 'induire en erreur']],
    ['ru', 'ошибка', ['промах', 'оплошность', 'заблуждение'], ['правильность'], ['ошибка природы', 'метод проб и ошибок']],
  ])('%s: «%s»', async (edition, word, synonyms, antonyms, idioms) => {
    const result = await wiktionaryLookup(word, edition);
    expect(result).toEqual({ synonyms, antonyms, idioms, source: `Wiktionary (${edition})` });
    const [request] = server.requests;
    expect(Object.fromEntries(request.query)).toEqual({ action: 'parse', page: word, prop: 'wikitext', format: 'json', formatversion: '2', origin: '*' });
  });
});

describe('looking a word up', () => {
  it('finds a capitalised word under its lower-case form, and asks once per word', async () => {
    const first = await wiktionaryLookup('Errore', 'it-IT');
    expect(first?.synonyms[0]).toBe('sbaglio');
    expect(server.requests.map((r) => r.query.get('page'))).toEqual(['Errore', 'errore']);
    await wiktionaryLookup('Errore', 'it');
    expect(server.requests).toHaveLength(2);
  });

  it('tries the capitalised form after the lower-case one', async () => {
    expect((await wiktionaryLookup('FEHLER', 'de'))?.synonyms).toContain('Irrtum');
    expect(server.requests.map((r) => r.query.get('page'))).toEqual(['FEHLER', 'fehler', 'Fehler']);
  });

  it('has no edition for Portuguese', () => {
    expect(wiktionaryLookup('erro', 'pt-BR')).toBeNull();
    expect(server.requests).toHaveLength(0);
  });

  it.each([['a missing page', 'assente'], ['a wikitext that is not text', 'broken']])('answers an empty result for %s', async (_name, word) => {
    expect(await wiktionaryLookup(word, 'en')).toEqual({ synonyms: [], antonyms: [], idioms: [], source: 'Wiktionary (en)' });
  });
});

describe('odd pages', () => {
  it('reads only 60,000 characters of the language section', () => {
    const page = `==English==\n${'x'.repeat(60_000)}\n====Synonyms====\n* [[late]]\n`;
    expect(readWiktionaryPage(page, 'en', 'w').synonyms).toEqual([]);
  });

  it('reads the whole text when the language heading is missing, and a subsection without an end as 1,500 characters', () => {
    const page = `====Synonyms====\n* [[near]]${' '.repeat(1500)}[[far]]`;
    expect(readWiktionaryPage(page, 'en', 'w').synonyms).toEqual(['near']);
  });

  it('survives unbalanced templates and links, and keeps its caps', () => {
    const many = Array.from({ length: 40 }, (_, i) => `[[termine${i}]]`).join(', ');
    const idioms = Array.from({ length: 20 }, (_, i) => `* modo di dire ${i}`).join('\n');
    const page = `== {{-it-}} ==\n{{-sin-}}\n* {{{{[[rotto\n* ${many}\n{{-espr-}}\n${idioms}\n* {{non chiuso [[a|b\n`;
    const result = readWiktionaryPage(page, 'it', 'w');
    expect(result.synonyms).toHaveLength(24);
    expect(result.idioms).toHaveLength(12);
  });
});

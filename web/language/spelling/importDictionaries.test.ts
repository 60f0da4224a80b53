import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import JSZip from 'jszip';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getAppSettings } from '../../document/settings';
import type { ChosenFile } from '../../document/fileAccess';
import { installFakeShell, installProxyShell, type CommandHandler } from '../testing/fakeShell';
import { startLoopbackServer, type LoopbackServer } from '../testing/loopbackServer';
import { useTestSettings } from '../testing/settings';
import { DICTIONARY_SOURCES } from './catalogue';
import { checkWithDictionaries } from './dictionaryCheck';
import { isKnownWord, loadDictionaries } from './dictionaryCache';
import {
  importDictionaryFiles,
  importDictionaryUrl,
  MAX_DICTIONARY_BYTES,
  readChosenDictionaryFiles,
  removeDictionary,
  twinOf,
  updateDictionary,
} from './importDictionaries';
import { thesaurusLookup } from './thesaurus';

const HUNSPELL = '/usr/share/hunspell';
const MYTHES = '/usr/share/mythes';
const FIXTURES = path.join(__dirname, 'fixtures');

/** The shell's dictionary store and file commands, kept in memory and on the real disk. */
function storageShell(store: Map<string, string>): CommandHandler {
  return (name, args) => {
    const id = String(args.id);
    switch (name) {
      case 'dict_write':
        store.set(id, String(args.contents));
        return null;
      case 'dict_read':
        return store.get(id) ?? null;
      case 'dict_delete':
        store.delete(id);
        return null;
      case 'file_size':
        return fs.statSync(String(args.path)).size;
      case 'read_binary_file':
        return fs.readFileSync(String(args.path)).toString('base64');
      default:
        return null;
    }
  };
}

const file = (name: string, text: string) => ({ name, bytes: new TextEncoder().encode(text) });
const fromDisk = (full: string) => ({ name: path.basename(full), bytes: new Uint8Array(fs.readFileSync(full)) });
const chosen = (full: string, read = () => Promise.resolve(new Uint8Array(fs.readFileSync(full)))): ChosenFile => ({
  name: path.basename(full),
  path: full,
  size: fs.statSync(full).size,
  read,
});
const it_IT = { lang: 'it-IT', kind: 'auto' as const };

let store: Map<string, string>;

beforeEach(() => {
  store = new Map();
  useTestSettings({});
  installFakeShell(storageShell(store));
});

afterEach(() => vi.unstubAllGlobals());

describe('importing files', () => {
  it('brings the .aff from beside a chosen .dic and imports the pair', async () => {
    const files = await readChosenDictionaryFiles([chosen(`${HUNSPELL}/it_IT.dic`)]);
    const [added] = await importDictionaryFiles(files, it_IT);
    expect(added).toMatchObject({ name: 'it_IT', kind: 'spelling', format: 'hunspell', source: 'it_IT.dic', enabled: true, lang: 'it-IT' });
    expect(added.count).toBeGreaterThan(50_000);
    expect(getAppSettings().customDicts).toEqual([added]);
    expect(JSON.parse(store.get(added.id)!)).toHaveProperty('aff');
  });

  it('reads MyThes thesauri, the Russian one despite its byte-order mark, with marked antonyms apart', async () => {
    const [italian] = await importDictionaryFiles([fromDisk(`${MYTHES}/th_it_IT_v2.dat`)], it_IT);
    expect(italian).toMatchObject({ kind: 'thesaurus', format: 'mythes' });
    expect(italian.count).toBeGreaterThan(20_000);
    const [russian] = await importDictionaryFiles([fromDisk(`${MYTHES}/th_ru_RU_v2.dat`)], { lang: 'ru', kind: 'auto' });
    expect(russian.count).toBeGreaterThan(1_000);
    const small = 'UTF-8\nveloce|1\n(agg.)|rapido|lento (antonym)|celere (generic term)\n';
    await importDictionaryFiles([file('th_small.dat', small)], it_IT);
    expect(await thesaurusLookup('Veloce', 'it')).toContainEqual({ synonyms: ['rapido'], antonyms: ['lento'], idioms: [], source: 'th_small' });
  });

  it.each([
    ['a table with a header line', 'glossario.csv', 'parola;sinonimi;contrari\nveloce;rapido|svelto;lento\n', 'thesaurus', 1],
    ['equivalent words', 'sinonimi_corso.txt', 'rapido, veloce, svelto\nauto => automobile, macchina\n', 'thesaurus', 4],
    ['a lone .dic', 'termini.dic', '3\nentropia/S\nomeostasi\n# nota\n', 'spelling', 2],
    ['a JSON list of words', 'nomi.json', '["Kullback", {"word": "Leibler"}, " "]', 'spelling', 2],
  ])('%s', async (_name, name, text, kind, count) => {
    const [added] = await importDictionaryFiles([file(name, text)], it_IT);
    expect(added).toMatchObject({ kind, count });
  });

  it.each([
    ['no words', [file('vuoto.txt', '# solo commenti\n')], 'Nel file vuoto.txt non ho trovato parole.'],
    ['a JSON value of another shape', [file('x.json', '42')], 'Nel file x.json non ho trovato parole.'],
    ['a JSON syntax error', [file('x.json', '{')], /JSON/],
    ['a thesaurus without entries', [file('th_x.dat', 'UTF-8\n')], 'Nel file th_x.dat non ho trovato sinonimi né contrari.'],
    ['a lone .aff', [file('a.aff', 'SET UTF-8\n')], 'Per un dizionario Hunspell servono entrambi i file, .dic e .aff, con lo stesso nome.'],
    ['a ZIP without dictionaries', [file('x.zip', 'PK')], /zip|Zip|central/],
  ])('refuses %s', async (_name, files, message) => {
    await expect(importDictionaryFiles(files, it_IT)).rejects.toThrow(message);
    expect(getAppSettings().customDicts).toEqual([]);
  });

  it('takes from an extension the dictionary of the language asked for', async () => {
    const zip = new JSZip();
    zip.file('META-INF/manifest.xml', '<manifest/>');
    zip.file('dictionaries.xcu', '<xcu/>');
    for (const region of ['it_CH', 'it_IT']) {
      zip.file(`${region}/${region}.aff`, fs.readFileSync(`${FIXTURES}/long.aff`));
      zip.file(`${region}/${region}.dic`, region === 'it_IT' ? '1\ncasa\n' : '1\nchalet\n');
    }
    zip.file('hyph_it_IT.dic', 'hyphenation');
    const oxt = { name: 'dict-it.oxt', bytes: await zip.generateAsync({ type: 'uint8array' }) };
    const [added] = await importDictionaryFiles([oxt], it_IT);
    expect(added).toMatchObject({ source: 'it_IT.dic', format: 'hunspell' });
  });

  it('refuses a file above the limit before reading it, and an entry that inflates past it', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dizionari-'));
    const sparse = path.join(dir, 'grande.zip');
    execFileSync('truncate', ['-s', '90M', sparse]);
    const read = vi.fn(() => Promise.resolve(new Uint8Array()));
    await expect(readChosenDictionaryFiles([chosen(sparse, read)])).rejects.toThrow('Il file grande.zip è troppo grande (massimo 80 MB).');
    expect(read).not.toHaveBeenCalled();
    fs.rmSync(dir, { recursive: true });

    const bomb = new JSZip();
    bomb.file('it_IT.aff', 'SET UTF-8\n');
    bomb.file('it_IT.dic', new Uint8Array(MAX_DICTIONARY_BYTES + 1), { compression: 'DEFLATE' });
    const bytes = await bomb.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
    expect(bytes.length).toBeLessThan(1_000_000);
    await expect(importDictionaryFiles([{ name: 'b.zip', bytes }], it_IT)).rejects.toThrow('Il file it_IT.dic è troppo grande (massimo 80 MB).');
    // Making and inflating 80 MiB takes its time on a busy machine.
  }, 60_000);

  it('lists nothing when the words cannot be stored', async () => {
    installFakeShell((name) => {
      if (name === 'dict_write') throw new Error('No space left on device');
      return null;
    });
    await expect(importDictionaryFiles([file('nomi.txt', 'Kullback\n')], it_IT)).rejects.toThrow('No space left on device');
    expect(getAppSettings().customDicts).toEqual([]);
  });
});

describe('the dictionaries at work', () => {
  const pair = async () => importDictionaryFiles([fromDisk(`${HUNSPELL}/it_IT.dic`), fromDisk(`${HUNSPELL}/it_IT.aff`)], it_IT);

  it('reports unknown words with corrections, judging only what follows an elided article', async () => {
    const [dictionary] = await pair();
    const text = 'La casa è bella, l’amcio arriva, vedi www.esempio.it/casq e la NATO 2024.';
    const issues = await checkWithDictionaries(text, 'it');
    expect(issues.map((issue) => [text.slice(issue.offset, issue.offset + issue.length), issue.ruleId])).toEqual([['amcio', 'SCRIPTOR_DICTIONARY']]);
    expect(issues[0]).toMatchObject({ kind: 'spelling', short: 'Parola non trovata', message: `«amcio» non è nei dizionari: ${dictionary.name}.` });
    expect(issues[0].replacements).toContain('amico');
  });

  it('silences personal words, word lists and switched-off or removed dictionaries', async () => {
    const [dictionary] = await pair();
    const [glossary] = await importDictionaryFiles([file('corso.txt', 'omeostasi\n')], it_IT);
    useTestSettings({ ...getAppSettings(), personalWords: ['Kullback'] });
    const words = (issues: { offset: number; length: number }[], text: string) => issues.map((i) => text.slice(i.offset, i.offset + i.length));
    const text = 'kullback omeostasi entropiaa';
    expect(words(await checkWithDictionaries(text, 'it'), text)).toEqual(['entropiaa']);
    expect(isKnownWord('omeostasi', 'it-CH')).toBe(true);
    await updateDictionary(dictionary.id, { enabled: false });
    expect(await checkWithDictionaries(text, 'it')).toEqual([]);
    await removeDictionary(glossary.id);
    await loadDictionaries('it', 'spelling');
    expect(isKnownWord('omeostasi', 'it')).toBe(false);
    expect(store.has(glossary.id)).toBe(false);
  });

  it('counts a damaged descriptor or payload as absent, still listed', async () => {
    useTestSettings({ customDicts: [{ id: 'rotto', name: 'rotto' } as never, { id: 'vuoto', name: 'vuoto', lang: 'it', kind: 'spelling', format: 'hunspell', source: '', count: 0, enabled: true, added: 0 }] });
    store.set('vuoto', '{not json');
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(await checkWithDictionaries('parola', 'it')).toEqual([]);
    expect(error).toHaveBeenCalledWith('dizionario', 'vuoto', expect.anything());
    expect(getAppSettings().customDicts).toHaveLength(2);
  });
});

describe('importing links', () => {
  let server: LoopbackServer;
  const aff = fs.readFileSync(`${FIXTURES}/long.aff`);

  beforeEach(async () => {
    server = await startLoopbackServer((request) => {
      if (request.path === '/it/index.dic') return { body: '2\ncasa\nporta/Aa\n' };
      if (request.path === '/it/index.aff' && request.query.get('v') === '2') return { body: aff };
      if (request.path === '/big.txt') return { body: new Uint8Array(MAX_DICTIONARY_BYTES + 10) };
      if (request.path === '/owner/repo/main/it.txt') return { body: 'omeostasi\n' };
      return { status: 404 };
    });
    installProxyShell(storageShell(store));
  });

  afterEach(() => server.close());

  it('downloads a pair with its twin, keeping the query, and names it after its folder', async () => {
    const link = `${server.url.replace('http://', 'HTTP://')}/it/index.dic?v=2`;
    const [added] = await importDictionaryUrl(`  ${link} `, it_IT);
    expect(added).toMatchObject({ name: 'it', format: 'hunspell', source: `${server.url}/it/index.dic?v=2`, count: 2 });
    expect(getAppSettings().customDicts[0].source).toBe(added.source);
  });

  it('turns a file page of the code host into its raw file', async () => {
    DICTIONARY_SOURCES.githubRaw = server.url;
    const [added] = await importDictionaryUrl('https://github.com/owner/repo/blob/main/it.txt', it_IT);
    DICTIONARY_SOURCES.githubRaw = 'https://raw.githubusercontent.com';
    expect(added).toMatchObject({ format: 'wordlist', source: 'https://github.com/owner/repo/blob/main/it.txt' });
  });

  it.each([
    ['blank', '  ', 'Inserisci un indirizzo che inizia con https://'],
    ['a script address', 'javascript:alert(1)', 'Inserisci un indirizzo che inizia con https://'],
    ['a local file', 'file:///etc/passwd', 'Inserisci un indirizzo che inizia con https://'],
  ])('refuses %s', async (_name, link, message) => {
    await expect(importDictionaryUrl(link, it_IT)).rejects.toThrow(message);
  });

  it('stops a download past the limit with the file named', async () => {
    await expect(importDictionaryUrl(`${server.url}/big.txt`, it_IT)).rejects.toThrow('Il file big.txt è troppo grande (massimo 80 MB).');
  });

  it.each([
    ['https://h/it/index.dic?v=2#x', 'https://h/it/index.aff?v=2#x'],
    ['/home/me/it_IT.AFF', '/home/me/it_IT.dic'],
    ['https://h/list.txt', null],
  ])('the twin of %s', (address, twin) => {
    expect(twinOf(address)).toBe(twin);
  });
});

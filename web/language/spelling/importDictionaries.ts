// Adding dictionaries: files (Hunspell pairs, extensions and archives, thesauri, word lists),
// links and the catalogue all end here. Each dictionary's words are stored apart under a new id;
// its descriptor joins the settings' `customDicts`, for every thesis.
import { fileSize, readBinaryFile, type ChosenFile } from '../../document/fileAccess';
import { getAppSettings, updateAppSettings, type DictionaryInfo } from '../../document/settings';
import { translate } from '../../i18n';
import { DOWNLOAD_TOO_LARGE, fetchUrl } from '../http';
import { extractDictionaryArchive, type NamedBytes } from './archive';
import { affCharset, decodeDictionaryText } from './charsets';
import { DICTIONARY_SOURCES } from './catalogue';
import { forgetDictionary } from './dictionaryCache';
import { HunspellSpeller } from './hunspell';
import { MAX_DICTIONARY_BYTES, tooLargeMessage } from './limits';
import { deleteDictionaryPayload, saveDictionaryPayload, type DictionaryPayload } from './payloads';
import { parseMyThes, parseThesaurusTable } from './thesaurusFiles';
import { serializeThesaurus } from './thesaurusEntries';
import { parseWordList } from './wordList';

export { MAX_DICTIONARY_BYTES };

export type ImportKind = 'auto' | 'spelling' | 'thesaurus' | 'antonyms';

export interface ImportOptions {
  lang: string;
  kind: ImportKind;
  name?: string;
}

type NewDictionary = Pick<DictionaryInfo, 'name' | 'lang' | 'kind' | 'format' | 'source' | 'count'>;

const THESAURUS_NAME = /^(th|thes|thesaurus|syn|synonyms|sinonimi)[_-]/i;

const fileName = (path: string): string => path.split(/[/\\]/).pop() ?? path;
const extensionOf = (name: string): string => /\.([^./\\]+)$/.exec(name)?.[1]?.toLowerCase() ?? '';
const withoutExtension = (name: string): string => fileName(name).replace(/\.[^.]*$/, '');

export function newDictionaryId(): string {
  const random = Array.from(crypto.getRandomValues(new Uint8Array(6)), (byte) => (byte % 36).toString(36)).join('');
  return `d${Date.now().toString(36)}${random}`;
}

async function addDictionary(info: NewDictionary, payload: DictionaryPayload): Promise<DictionaryInfo> {
  const added: DictionaryInfo = { ...info, id: newDictionaryId(), enabled: true, added: Date.now() };
  // Without its words a descriptor would be a dictionary that checks nothing: nothing is listed then.
  await saveDictionaryPayload(added.id, payload);
  forgetDictionary(added.id);
  await updateAppSettings({ customDicts: [...getAppSettings().customDicts, added] });
  return added;
}

function looksLikeThesaurus(file: NamedBytes, kind: ImportKind): boolean {
  if (kind === 'thesaurus' || kind === 'antonyms' || extensionOf(file.name) === 'dat') return true;
  if (kind === 'spelling') return false;
  if (THESAURUS_NAME.test(fileName(file.name))) return true;
  const head = decodeDictionaryText(file.bytes.subarray(0, 4000));
  return head.includes('=>') || /[;\t][\s\S]*[|,]/.test(head);
}

/** The .aff of a .dic: the one of the same base name, else the only one. */
function affFor(dic: NamedBytes, files: NamedBytes[]): NamedBytes | undefined {
  const affs = files.filter((file) => extensionOf(file.name) === 'aff');
  const base = withoutExtension(dic.name).toLowerCase();
  return affs.find((aff) => withoutExtension(aff.name).toLowerCase() === base) ?? (affs.length === 1 ? affs[0] : undefined);
}

async function addHunspellPair(dic: NamedBytes, aff: NamedBytes, common: Pick<DictionaryInfo, 'lang'>, name: string): Promise<DictionaryInfo> {
  const charset = affCharset(aff.bytes);
  const payload = { aff: decodeDictionaryText(aff.bytes, charset), dic: decodeDictionaryText(dic.bytes, charset) };
  const count = new HunspellSpeller(payload.aff, payload.dic).size;
  return addDictionary({ ...common, name, kind: 'spelling', format: 'hunspell', source: fileName(dic.name), count }, payload);
}

async function addThesaurus(file: NamedBytes, options: ImportOptions, name: string): Promise<DictionaryInfo> {
  const extension = extensionOf(file.name);
  const entries = extension === 'dat' ? parseMyThes(file.bytes) : parseThesaurusTable(file.name, decodeDictionaryText(file.bytes), options.kind === 'antonyms');
  if (entries.size === 0) throw new Error(translate('Nel file {name} non ho trovato sinonimi né contrari.', { name: fileName(file.name) }));
  const format = extension === 'dat' ? 'mythes' : extension === 'json' ? 'json' : 'table';
  return addDictionary(
    { lang: options.lang, name, kind: 'thesaurus', format, source: fileName(file.name), count: entries.size },
    { entries: serializeThesaurus(entries) },
  );
}

async function addWordList(file: NamedBytes, options: ImportOptions, name: string): Promise<DictionaryInfo> {
  const words = parseWordList(file.name, decodeDictionaryText(file.bytes));
  if (words.length === 0) throw new Error(translate('Nel file {name} non ho trovato parole.', { name: fileName(file.name) }));
  const format = extensionOf(file.name) === 'json' ? 'json' : 'wordlist';
  return addDictionary({ lang: options.lang, name, kind: 'spelling', format, source: fileName(file.name), count: words.length }, { words });
}

export async function importDictionaryFiles(files: NamedBytes[], options: ImportOptions): Promise<DictionaryInfo[]> {
  const tooBig = files.find((file) => file.bytes.length > MAX_DICTIONARY_BYTES);
  if (tooBig) throw new Error(tooLargeMessage(fileName(tooBig.name)));
  const expanded: NamedBytes[] = [];
  for (const file of files) {
    if (['oxt', 'xpi', 'zip'].includes(extensionOf(file.name))) expanded.push(...(await extractDictionaryArchive(file, options.lang, MAX_DICTIONARY_BYTES)));
    else expanded.push(file);
  }
  const displayName = (file: NamedBytes) => options.name?.trim() || withoutExtension(file.name);
  const added: DictionaryInfo[] = [];
  const used = new Set<NamedBytes>();
  if (options.kind !== 'thesaurus' && options.kind !== 'antonyms') {
    for (const dic of expanded.filter((file) => extensionOf(file.name) === 'dic')) {
      const aff = affFor(dic, expanded);
      if (!aff) continue;
      added.push(await addHunspellPair(dic, aff, { lang: options.lang }, displayName(dic)));
      used.add(dic).add(aff);
    }
  }
  for (const file of expanded) {
    if (used.has(file) || ['aff', 'idx'].includes(extensionOf(file.name))) continue;
    const add = looksLikeThesaurus(file, options.kind) ? addThesaurus : addWordList;
    added.push(await add(file, options, displayName(file)));
  }
  if (added.length === 0) throw new Error(translate('Per un dizionario Hunspell servono entrambi i file, .dic e .aff, con lo stesso nome.'));
  return added;
}

/** The twin of a .dic or .aff path or link: the other extension, any query kept. */
export function twinOf(address: string): string | null {
  const cut = address.search(/[?#]/);
  const path = cut < 0 ? address : address.slice(0, cut);
  const rest = cut < 0 ? '' : address.slice(cut);
  const twin = path.replace(/\.(dic|aff)$/i, (_whole, extension: string) => (extension.toLowerCase() === 'dic' ? '.aff' : '.dic'));
  return twin === path ? null : twin + rest;
}

/** Reads chosen files, sizes checked first; a .dic or .aff brings its twin from beside it when it is there. */
export async function readChosenDictionaryFiles(chosen: ChosenFile[]): Promise<NamedBytes[]> {
  const tooBig = chosen.find((file) => file.size > MAX_DICTIONARY_BYTES);
  if (tooBig) throw new Error(tooLargeMessage(tooBig.name));
  const files: NamedBytes[] = [];
  for (const file of chosen) files.push({ name: file.name, bytes: await file.read() });
  const paths = new Set(chosen.map((file) => file.path?.toLowerCase()));
  for (const file of chosen) {
    const twin = file.path ? twinOf(file.path) : null;
    if (!twin || paths.has(twin.toLowerCase())) continue;
    const twinFile = await readTwin(twin);
    if (twinFile) files.push(twinFile);
  }
  return files;
}

async function readTwin(path: string): Promise<NamedBytes | null> {
  let size: number;
  try {
    size = await fileSize(path);
  } catch {
    return null;
  }
  if (size > MAX_DICTIONARY_BYTES) throw new Error(tooLargeMessage(fileName(path)));
  try {
    return { name: fileName(path), bytes: await readBinaryFile(path) };
  } catch {
    return null;
  }
}

/** A link as the user typed it, with its scheme in lower case; null when it is not a web address. */
function webLink(url: string): string | null {
  const link = url.trim().replace(/^https?:\/\//i, (scheme) => scheme.toLowerCase());
  return /^https?:\/\//.test(link) ? link : null;
}

/** A file page of the code host becomes the address of its raw file. */
function rawAddress(link: string): string {
  const page = new URL(link);
  const host = new URL(DICTIONARY_SOURCES.githubPages);
  const parts = page.pathname.split('/');
  if (page.host !== host.host || parts[3] !== 'blob' || parts.length < 5) return link;
  return `${DICTIONARY_SOURCES.githubRaw}/${parts[1]}/${parts[2]}/${parts.slice(4).join('/')}${page.search}${page.hash}`;
}

function linkFileName(link: string): string {
  const path = link.split(/[?#]/)[0];
  const last = path.split('/').pop() ?? '';
  try {
    return decodeURIComponent(last) || 'dizionario';
  } catch {
    return last || 'dizionario';
  }
}

async function download(url: string, name: string): Promise<NamedBytes> {
  try {
    return { name, bytes: (await fetchUrl(url, MAX_DICTIONARY_BYTES)).bytes };
  } catch (error) {
    if (error instanceof Error && error.message === DOWNLOAD_TOO_LARGE) throw new Error(tooLargeMessage(name));
    throw error;
  }
}

export async function importDictionaryUrl(url: string, options: ImportOptions): Promise<DictionaryInfo[]> {
  const link = webLink(url);
  if (!link) throw new Error(translate('Inserisci un indirizzo che inizia con https://'));
  const address = rawAddress(link);
  const name = linkFileName(address);
  const files = [await download(address, name)];
  const twin = twinOf(address);
  if (twin) {
    try {
      files.push(await download(twin, linkFileName(twin)));
    } catch {
      // A pair's twin that cannot be had leaves the file alone; the import says what is missing.
    }
  }
  const folder = address.split(/[?#]/)[0].split('/').slice(-2, -1)[0] ?? '';
  const chosenName = options.name?.trim() || (withoutExtension(name) === 'index' && folder ? linkFileName(folder) : undefined);
  const added = await importDictionaryFiles(files, { ...options, name: chosenName });
  const ids = new Set(added.map((info) => info.id));
  await updateAppSettings({ customDicts: getAppSettings().customDicts.map((info) => (ids.has(info.id) ? { ...info, source: link } : info)) });
  return added.map((info) => ({ ...info, source: link }));
}

export async function removeDictionary(id: string): Promise<void> {
  forgetDictionary(id);
  await updateAppSettings({ customDicts: getAppSettings().customDicts.filter((info) => info.id !== id) });
  try {
    await deleteDictionaryPayload(id);
  } catch {
    // An orphaned payload is harmless: nothing lists it.
  }
}

export async function updateDictionary(id: string, patch: Partial<DictionaryInfo>): Promise<void> {
  await updateAppSettings({ customDicts: getAppSettings().customDicts.map((info) => (info.id === id ? { ...info, ...patch, id } : info)) });
}

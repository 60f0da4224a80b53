// Dictionary extensions (.oxt, .xpi) and ZIP archives: the dictionary and the thesaurus of the
// chosen language are taken out, every entry bounded while it inflates.
import JSZip from 'jszip';
import { translate } from '../../i18n';
import { tooLargeMessage } from './limits';

export interface NamedBytes {
  name: string;
  bytes: Uint8Array;
}

const NOT_A_LANGUAGE = ['dic', 'aff', 'dat', 'txt', 'csv', 'tsv', 'zip', 'oxt', 'xpi', 'the', 'new', 'all', 'my'];
const KEPT_REGIONS = ['pt-BR', 'pt-PT', 'en-GB', 'zh-TW'];

/** The language a dictionary file's name stands for ("it_IT.dic" → "it", "pt_BR.aff" → "pt-BR"), or null. */
export function languageFromFileName(name: string): string | null {
  const file = (name.split(/[/\\]/).pop() ?? '').replace(/^(th|thes|thesaurus|hyph)_/i, '');
  const match = /^([a-z]{2,3})(?:[_-]([A-Za-z]{2}))?(?=[_.-]|$)/.exec(file);
  if (!match || NOT_A_LANGUAGE.includes(match[1])) return null;
  if (match[2]) {
    const withRegion = `${match[1]}-${match[2].toUpperCase()}`;
    if (KEPT_REGIONS.includes(withRegion)) return withRegion;
  }
  return match[1];
}

const lastSegment = (path: string): string => path.split('/').pop() ?? path;
const baseOf = (code: string): string => code.split(/[-_]/)[0].toLowerCase();

/** Inflates one entry, stopping as soon as it passes the limit: declared sizes can lie. */
function inflateBounded(entry: JSZip.JSZipObject, limit: number): Promise<Uint8Array> {
  type Stream = { on(event: string, callback: (value: never) => void): Stream; pause(): Stream; resume(): Stream };
  const stream = (entry as unknown as { internalStream(type: 'uint8array'): Stream }).internalStream('uint8array');
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    let length = 0;
    let stopped = false;
    stream
      .on('data', (chunk: Uint8Array) => {
        if (stopped) return;
        length += chunk.length;
        if (length > limit) {
          stopped = true;
          stream.pause();
          reject(new Error(tooLargeMessage(lastSegment(entry.name))));
          return;
        }
        chunks.push(chunk);
      })
      .on('error', (error: Error) => {
        if (!stopped) reject(error);
      })
      .on('end', () => {
        if (stopped) return;
        const bytes = new Uint8Array(length);
        let at = 0;
        for (const chunk of chunks) {
          bytes.set(chunk, at);
          at += chunk.length;
        }
        resolve(bytes);
      })
      .resume();
  });
}

/**
 * The best dictionary (.dic with the .aff of the same path) and the best thesaurus (.dat) of an
 * archive for a language; each keeps only its file name.
 */
export async function extractDictionaryArchive(file: NamedBytes, lang: string, limit: number): Promise<NamedBytes[]> {
  const zip = await JSZip.loadAsync(file.bytes);
  const entries = Object.values(zip.files).filter(
    (entry) => !entry.dir && /\.(aff|dic|dat)$/i.test(entry.name) && !entry.name.split('/').some((segment) => segment.toLowerCase().startsWith('hyph_')),
  );
  const wanted = lang.toLowerCase().replace(/-/g, '_');
  const score = (path: string): number =>
    (baseOf(languageFromFileName(path) ?? '') === baseOf(lang) ? 2 : 0) + (path.toLowerCase().includes(wanted) ? 1 : 0);
  const best = (candidates: JSZip.JSZipObject[]): JSZip.JSZipObject | undefined =>
    candidates.reduce<JSZip.JSZipObject | undefined>((top, entry) => (!top || score(entry.name) > score(top.name) ? entry : top), undefined);
  const affOf = (dic: JSZip.JSZipObject) => entries.find((entry) => entry.name.toLowerCase() === dic.name.toLowerCase().replace(/\.dic$/, '.aff'));
  const dic = best(entries.filter((entry) => /\.dic$/i.test(entry.name) && affOf(entry)));
  const dat = best(entries.filter((entry) => /\.dat$/i.test(entry.name)));
  const picked = [...(dic ? [dic, affOf(dic)!] : []), ...(dat ? [dat] : [])];
  if (picked.length === 0) throw new Error(translate('Nell’archivio non c’è nessun dizionario (.dic con .aff) né thesaurus (.dat).'));
  const out: NamedBytes[] = [];
  for (const entry of picked) out.push({ name: lastSegment(entry.name), bytes: await inflateBounded(entry, limit) });
  return out;
}

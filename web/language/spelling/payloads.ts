// Where the words of an imported dictionary are kept: one JSON file per dictionary in the shell's
// dictionary store, or an IndexedDB record in a plain browser. The descriptor lives in the settings.
import { invoke } from '../../shell/bridge';
import { isDesktopApp } from '../../shell/platform';

/** Hunspell texts (already decoded), a word list, or a thesaurus as `serializeThesaurus` writes it. */
export type DictionaryPayload = { aff: string; dic: string } | { words: string[] } | { entries: string };

const DATABASE = 'scriptor-dictionaries';
const STORE = 'data';

function request<T>(run: (store: IDBObjectStore) => IDBRequest<T>, mode: IDBTransactionMode): Promise<T> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(DATABASE, 1);
    open.onupgradeneeded = () => open.result.createObjectStore(STORE);
    open.onerror = () => reject(open.error ?? new Error(DATABASE));
    open.onsuccess = () => {
      const db = open.result;
      const action = run(db.transaction(STORE, mode).objectStore(STORE));
      action.onsuccess = () => {
        db.close();
        resolve(action.result);
      };
      action.onerror = () => {
        db.close();
        reject(action.error ?? new Error(DATABASE));
      };
    };
  });
}

export async function saveDictionaryPayload(id: string, payload: DictionaryPayload): Promise<void> {
  const contents = JSON.stringify(payload);
  if (isDesktopApp()) await invoke('dict_write', { id, contents });
  else await request((store) => store.put(contents, id), 'readwrite');
}

/** The stored payload, or null when there is none. A payload that does not parse throws. */
export async function loadDictionaryPayload(id: string): Promise<DictionaryPayload | null> {
  const text = isDesktopApp() ? await invoke<string | null>('dict_read', { id }) : await request<unknown>((store) => store.get(id), 'readonly');
  if (text == null) return null;
  return JSON.parse(String(text)) as DictionaryPayload;
}

export async function deleteDictionaryPayload(id: string): Promise<void> {
  if (isDesktopApp()) await invoke('dict_delete', { id });
  else await request((store) => store.delete(id), 'readwrite');
}

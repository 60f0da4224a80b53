// Application-wide preferences and service keys: one flat record, kept in "settings.json"
// on the desktop and in local storage in a plain browser. Never part of a thesis file.
import { create } from 'zustand';
import { invoke, resolveDirectory } from '../shell/bridge';
import { isDesktopApp } from '../shell/platform';
import { isNotText } from '../shell/notText';

/**
 * An imported dictionary; its words are kept by the dictionary store under the id. Read from a
 * file, any field may be missing or of another kind: such an entry is listed but never consulted.
 */
export interface DictionaryInfo {
  id: string;
  name: string;
  /** The language code it serves, with or without a region. */
  lang: string;
  kind: 'spelling' | 'thesaurus';
  format: 'hunspell' | 'wordlist' | 'json' | 'mythes' | 'table';
  /** The file name, or the web link it came from. */
  source: string;
  /** Entries: .dic lines, words or thesaurus head words. */
  count: number;
  enabled: boolean;
  /** When it was added, in epoch milliseconds. */
  added: number;
  [key: string]: unknown;
}

export interface AppSettings {
  deeplKey: string;
  microsoftKey: string;
  microsoftRegion: string;
  googleKey: string;
  mymemoryEmail: string;
  anthropicKey: string;
  openaiBaseUrl: string;
  openaiKey: string;
  openaiModel: string;
  spellcheck: 'languagetool' | 'dictionaries' | 'native' | 'off';
  ltServer: string;
  ltUser: string;
  ltKey: string;
  personalWords: string[];
  customDicts: DictionaryInfo[];
  assistantAi: 'auto' | 'claude' | 'openai' | 'off';
  realtimeSuggestions: boolean;
  highlightRepetitions: boolean;
  ttsEngine: string;
  ttsGender: string;
  ttsVoices: Record<string, string>;
  ttsRate: number;
  ttsPitch: number;
  ttsOpenaiVoice: string;
  sttEngine: string;
  groqKey: string;
  openaiAudioKey: string;
  backupFolder: string;
  autoBackup: boolean;
  googleRefreshToken: string;
  googleAccount: string;
  googleScopes: string;
  checkUpdates: boolean;
  updateSkipped: string;
  updateCheckedAt: number;
  googleClientId: string;
  googleClientSecret: string;
  transcribeEngine: string;
  whisperModel: string;
  assemblyaiKey: string;
  deepgramKey: string;
  sttServerUrl: string;
  sttServerKey: string;
  sttServerModel: string;
  telegramApiId: string;
  telegramApiHash: string;
  telegramAccount: string;
  telegramFrom: number;
  telegramDone: number[];
  telegramOnlyTag: boolean;
  telegramRecent: unknown[];
}

// Deployment settings: the services reached when the user names no other.
const OPENAI_BASE_URL = 'https://api.openai.com/v1';
const LANGUAGETOOL_SERVER = 'https://api.languagetool.org';
const LOCAL_SPEECH_SERVER = 'http://127.0.0.1:8000/v1';

export const DEFAULT_APP_SETTINGS: Readonly<AppSettings> = Object.freeze({
  deeplKey: '',
  microsoftKey: '',
  microsoftRegion: 'westeurope',
  googleKey: '',
  mymemoryEmail: '',
  anthropicKey: '',
  openaiBaseUrl: OPENAI_BASE_URL,
  openaiKey: '',
  openaiModel: '',
  spellcheck: 'languagetool',
  ltServer: LANGUAGETOOL_SERVER,
  ltUser: '',
  ltKey: '',
  personalWords: [],
  customDicts: [],
  assistantAi: 'auto',
  realtimeSuggestions: true,
  highlightRepetitions: true,
  ttsEngine: 'system',
  ttsGender: 'female',
  ttsVoices: {},
  ttsRate: 1,
  ttsPitch: 1,
  ttsOpenaiVoice: 'nova',
  sttEngine: 'auto',
  groqKey: '',
  openaiAudioKey: '',
  backupFolder: '',
  autoBackup: false,
  googleRefreshToken: '',
  googleAccount: '',
  googleScopes: '',
  checkUpdates: true,
  updateSkipped: '',
  updateCheckedAt: 0,
  googleClientId: '',
  googleClientSecret: '',
  transcribeEngine: 'groq',
  whisperModel: 'base',
  assemblyaiKey: '',
  deepgramKey: '',
  sttServerUrl: LOCAL_SPEECH_SERVER,
  sttServerKey: '',
  sttServerModel: 'whisper-1',
  telegramApiId: '',
  telegramApiHash: '',
  telegramAccount: '',
  telegramFrom: 0,
  telegramDone: [],
  telegramOnlyTag: false,
  telegramRecent: [],
});

export const useAppSettings = create<{ settings: AppSettings; loaded: boolean }>(() => ({
  settings: { ...DEFAULT_APP_SETTINGS },
  loaded: false,
}));

export function getAppSettings(): AppSettings {
  return useAppSettings.getState().settings;
}

const BROWSER_KEY = 'scriptor.appSettings';

// `damaged`: the file is there but is not text at all, which no second try will change.
type StoredRead = { ok: true; text: string | null; damaged?: boolean } | { ok: false; error: unknown };

async function readStored(): Promise<StoredRead> {
  try {
    const text = isDesktopApp() ? await invoke<string | null>('settings_read') : localStorage.getItem(BROWSER_KEY);
    return { ok: true, text: text ?? null };
  } catch (error) {
    if (isNotText(error)) return { ok: true, text: null, damaged: true };
    return { ok: false, error };
  }
}

async function writeStored(text: string): Promise<void> {
  if (isDesktopApp()) await invoke('settings_write', { contents: text });
  else localStorage.setItem(BROWSER_KEY, text);
}

// The text of a stored record that could not be parsed: copied aside before the first
// write replaces it, so a hand-edited or damaged file never silently loses its keys.
let unreadableText: string | null = null;

const kindOf = (value: unknown) => (Array.isArray(value) ? 'list' : value === null ? 'null' : typeof value);

/** A known key whose stored value has another kind than its default (null for a list) keeps the default. */
function withKnownKinds(stored: Record<string, unknown>): Record<string, unknown> {
  const defaults: Record<string, unknown> = DEFAULT_APP_SETTINGS;
  return Object.fromEntries(
    Object.entries(stored).filter(([key, value]) => !Object.hasOwn(defaults, key) || kindOf(value) === kindOf(defaults[key])),
  );
}

function setAside(text: string): Record<string, unknown> {
  unreadableText = text;
  console.warn('impostazioni', 'the settings file is not a JSON object: defaults are used, the file is kept aside');
  return {};
}

function parseStored(read: { text: string | null; damaged?: boolean }): Record<string, unknown> {
  // The shell copies a damaged file byte for byte; there is no text to keep in memory.
  if (read.damaged) return setAside('');
  if (read.text === null) return {};
  try {
    const value: unknown = JSON.parse(read.text);
    if (typeof value === 'object' && value !== null && !Array.isArray(value)) return withKnownKinds(value as Record<string, unknown>);
  } catch {
    // set aside below
  }
  return setAside(read.text);
}

const SETTINGS_NAME = 'settings.json';
const UNREADABLE_NAME = 'settings.unreadable.json';

async function keepUnreadableAside(): Promise<void> {
  if (unreadableText === null) return;
  if (isDesktopApp()) {
    // Copied by the shell, not rewritten: the copy keeps the file's bytes and its owner-only
    // mode, since a damaged settings file still holds the user's service keys.
    const dir = await resolveDirectory('AppData');
    await invoke('copy_file', { from: `${dir}/${SETTINGS_NAME}`, to: `${dir}/${UNREADABLE_NAME}` });
  } else {
    localStorage.setItem(`${BROWSER_KEY}.unreadable`, unreadableText);
  }
  unreadableText = null;
}

// The stored record must be known before anything is written: writing after a failed read
// would replace the user's keys with the defaults.
let storedKnown = false;
// Changes made while the stored record is not known; laid over it once it is read.
let unsavedPatch: Partial<AppSettings> = {};
// Reads and writes run one after another, in the order they were asked for.
let queue: Promise<unknown> = Promise.resolve();

function enqueue<T>(task: () => Promise<T>): Promise<T> {
  const run = queue.then(task);
  queue = run.catch(() => undefined);
  return run;
}

async function readAndMerge(): Promise<boolean> {
  const read = await readStored();
  if (!read.ok) {
    console.warn('impostazioni', read.error);
    if (!useAppSettings.getState().loaded) useAppSettings.setState({ loaded: true });
    return false;
  }
  const settings = { ...DEFAULT_APP_SETTINGS, ...parseStored(read), ...unsavedPatch } as AppSettings;
  unsavedPatch = {};
  storedKnown = true;
  useAppSettings.setState({ settings, loaded: true });
  return true;
}

/** Reads the stored record over the defaults. A failed read leaves the defaults in force and nothing written. */
export function loadAppSettings(): Promise<void> {
  return enqueue(async () => {
    await readAndMerge();
  });
}

/** Applies the change at once and writes the whole record. */
export function updateAppSettings(patch: Partial<AppSettings>): Promise<void> {
  useAppSettings.setState((state) => ({ settings: { ...state.settings, ...patch } }));
  if (!storedKnown) unsavedPatch = { ...unsavedPatch, ...patch };
  return enqueue(async () => {
    if (!storedKnown && !(await readAndMerge())) {
      console.warn('impostazioni', 'not written: the stored settings could not be read');
      return;
    }
    try {
      await keepUnreadableAside();
      await writeStored(JSON.stringify(getAppSettings()));
    } catch (error) {
      console.warn('impostazioni', error);
    }
  });
}

// A saved message put into the open thesis: a note, a link resource, an image, a PDF for the
// import dialog, a recording for the transcription queue, or a file saved on the computer.
import { isSafeWebUrl } from '../../document/safeUrl';
import { getAppSettings } from '../../document/settings';
import { FROZEN_WARNING, useAppStore } from '../../document/store';
import { addImageFile } from '../../editor/imageFiles';
import { openPdfImport } from '../../editor/import/pdfImportRequest';
import { i18nMark, translate } from '../../i18n';
import { dialogSave, invoke } from '../../shell/bridge';
import { sourceFromPath } from '../../voice/transcription/audioFiles';
import { engineReady } from '../../voice/transcription/engines';
import { enqueue } from '../../voice/transcription/ui/jobs';
import type { TgMessage } from '../telegramTypes';
import { downloadTelegramMessage, markTelegramHandled, telegramErrorMessage, useTelegram, type TelegramDownload } from './telegram';

export type ImportAction = 'note' | 'resource' | 'image' | 'pdf' | 'transcript' | 'save';

/** The button of each action (Italian keys). */
export const IMPORT_ACTION_LABELS: Readonly<Record<ImportAction, string>> = {
  note: i18nMark('Agli appunti'),
  resource: i18nMark('Alle risorse'),
  image: i18nMark('Alle immagini'),
  pdf: i18nMark('Importa il PDF'),
  transcript: i18nMark('Sbobina'),
  save: i18nMark('Salva sul computer…'),
};

export const NO_THESIS = i18nMark('Apri una tesi per importare i messaggi.');
const TITLE_CHARS = 120;
const WEB_ADDRESS = /https?:\/\/\S+/i;
const ONLY_WEB_ADDRESS = /^\s*https?:\/\/\S+\s*$/i;

/** The text without the tag (any letter case) and without white space at both ends. */
export function withoutTag(text: string): string {
  return text.replace(/#scriptor/gi, '').trim();
}

const cut = (text: string, chars: number) => Array.from(text).slice(0, chars).join('');

/** The link resource a message makes: the preview's address, or else the first one in the text. */
export function resourceFields(message: TgMessage): { title: string; url: string; note: string } {
  const text = withoutTag(message.text);
  const media = message.media;
  const url = media?.url || (WEB_ADDRESS.exec(text)?.[0] ?? '');
  const rest = (url ? text.replace(url, '') : text).trim();
  const [firstLine = '', ...otherLines] = rest.split('\n');
  const title = media?.title || cut(firstLine.trim(), TITLE_CHARS) || url;
  return { title, url, note: media?.title ? rest : otherLines.join('\n').trim() };
}

/** A note's text: the message text, or else the preview's title or address. */
export function noteText(message: TgMessage): string {
  return withoutTag(message.text) || message.media?.title || message.media?.url || '';
}

const makesResource = (message: TgMessage) => isSafeWebUrl(resourceFields(message).url);

export function defaultImportAction(message: TgMessage): ImportAction {
  switch (message.media?.kind) {
    case 'photo':
    case 'image':
      return 'image';
    case 'pdf':
      return 'pdf';
    case 'audio':
      return 'transcript';
    case 'link':
      return makesResource(message) ? 'resource' : 'note';
    case 'video':
    case 'file':
      return 'save';
    case 'other':
      return message.text.trim() ? 'note' : 'save';
    default:
      return ONLY_WEB_ADDRESS.test(message.text) && makesResource(message) ? 'resource' : 'note';
  }
}

/** The default action first, then the other ones that make sense for the message. */
export function importActions(message: TgMessage): ImportAction[] {
  const actions: ImportAction[] = [defaultImportAction(message)];
  const add = (action: ImportAction, when: boolean) => {
    if (when && !actions.includes(action)) actions.push(action);
  };
  const kind = message.media?.kind;
  add('note', message.text.trim() !== '');
  add('resource', (kind === 'link' || /https?:\/\//i.test(message.text)) && makesResource(message));
  add('save', kind !== undefined && kind !== 'link' && kind !== 'other');
  return actions;
}

/**
 * What one run of "Importa tutti" gathers: the warning for recordings left waiting, and the
 * downloads started ahead, by message id.
 */
interface ImportRun {
  notReady: string | null;
  downloads: Map<number, Promise<TelegramDownload>>;
}

/** The message's file: the download the run started ahead, or a new one. */
function download(message: TgMessage, run: ImportRun | null): Promise<TelegramDownload> {
  const ahead = run?.downloads.get(message.id);
  run?.downloads.delete(message.id);
  return ahead ?? downloadTelegramMessage(message);
}

function refusedWhenFrozen(added: boolean): void {
  if (!added) throw new Error(translate(FROZEN_WARNING));
}

function addAsNote(message: TgMessage): void {
  refusedWhenFrozen(useAppStore.getState().addNote(noteText(message)));
}

function addAsResource(message: TgMessage): void {
  const fields = resourceFields(message);
  // Only a web page becomes a resource; a preview of anything else is kept as a note.
  if (!isSafeWebUrl(fields.url)) return addAsNote(message);
  refusedWhenFrozen(useAppStore.getState().addResource(fields));
}

async function addAsImage(message: TgMessage, run: ImportRun | null): Promise<void> {
  const file = await download(message, run);
  await addImageFile(file.name, await file.bytes(), message.media?.mime ?? undefined);
  const caption = withoutTag(message.text);
  if (caption) refusedWhenFrozen(useAppStore.getState().addNote(translate('Didascalia di «{name}»: {text}', { name: file.name, text: caption })));
}

async function sendToPdfImport(message: TgMessage): Promise<void> {
  const file = await downloadTelegramMessage(message);
  openPdfImport(file.name, await file.bytes());
}

// A recording stays in the inbox until a job is queued: downloaded but not queued, it would
// be reachable from nowhere.
async function queueTranscript(message: TgMessage, run: ImportRun | null): Promise<boolean> {
  const file = await download(message, run);
  const engine = getAppSettings().transcribeEngine;
  const problem = engineReady(engine);
  const store = useAppStore.getState();
  if (problem) {
    const warning = translate('Audio scaricato, ma la trascrizione non è pronta: {p}', { p: translate(problem) });
    if (run) {
      run.notReady = warning;
      return false;
    }
    store.notify(warning, 'warn');
    store.openDialog('transcripts', { transcriptId: null });
    return false;
  }
  const lang = store.project?.meta.languages.primary || 'it';
  enqueue([{ ...sourceFromPath(file.path, file.name), size: message.media?.size ?? 0 }], lang, engine);
  store.notify(translate('«{name}» è in coda per la sbobinatura.', { name: file.name }));
  return true;
}

async function saveOnComputer(message: TgMessage): Promise<boolean> {
  const file = await downloadTelegramMessage(message);
  const target = await dialogSave({ defaultPath: file.name });
  if (!target) return false;
  await invoke('copy_file', { from: file.path, to: target });
  return true;
}

function requireThesis(): void {
  if (!useAppStore.getState().project) throw new Error(translate(NO_THESIS));
}

/** The actions that only touch the store, done at once: a run of them makes one update of the page. */
const isImmediate = (action: ImportAction): action is 'note' | 'resource' => action === 'note' || action === 'resource';

function addImmediately(message: TgMessage, action: 'note' | 'resource'): true {
  requireThesis();
  if (action === 'note') addAsNote(message);
  else addAsResource(message);
  return true;
}

/** True when the message went into the thesis, to be marked handled; false when it stays. */
async function importInto(message: TgMessage, action: ImportAction, run: ImportRun | null): Promise<boolean> {
  if (isImmediate(action)) return addImmediately(message, action);
  requireThesis();
  switch (action) {
    case 'pdf':
      await sendToPdfImport(message);
      return true;
    case 'transcript':
      return queueTranscript(message, run);
    case 'image':
      await addAsImage(message, run);
      return true;
    case 'save':
      return saveOnComputer(message);
  }
}

/** True when the message went into the thesis (it leaves the inbox); false when it stays. */
export async function importTelegramMessage(message: TgMessage, action: ImportAction): Promise<boolean> {
  if (!(await importInto(message, action, null))) return false;
  await markTelegramHandled([message.id]);
  return true;
}

export interface ImportAllResult {
  ok: number;
  skipped: number;
  /** Set when recordings stay in the inbox because transcription is not ready. */
  warning: string | null;
}

/** How long a run adds notes and links before the page is drawn again. */
const SLICE_MS = 10;
/** How often a run takes the handled messages out of the inbox. */
const MARK_EVERY_MS = 500;
/** A hidden window draws no frame: the run goes on after this long. */
const FRAME_WAIT_MS = 100;

/** Resolves in a task after the window drew its next frame. */
function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== 'function') return void setTimeout(resolve, 0);
    const fallback = setTimeout(resolve, FRAME_WAIT_MS);
    requestAnimationFrame(() => setTimeout(() => {
      clearTimeout(fallback);
      resolve();
    }, 0));
  });
}

/** PDFs and other files wait for the user to choose where they go. */
const needsChoice = (action: ImportAction) => action === 'pdf' || action === 'save';
const needsDownload = (message: TgMessage) => ['image', 'transcript'].includes(defaultImportAction(message));

/** The download with its bytes already on their way into the page. */
function readingAhead(file: TelegramDownload): TelegramDownload {
  const bytes = file.bytes();
  bytes.catch(() => {});
  return { ...file, bytes: () => bytes };
}

/**
 * Starts the download of the first message from `index` on that needs one, and for a picture
 * the reading of its bytes, so that the next file travels while the page prepares the current one.
 */
function downloadAhead(run: ImportRun, waiting: readonly TgMessage[], index: number): void {
  const next = waiting.slice(index).find(needsDownload);
  if (!next || run.downloads.has(next.id)) return;
  const started = downloadTelegramMessage(next).then((file) => (defaultImportAction(next) === 'image' ? readingAhead(file) : file));
  // Its failure is the message's own, reported when its turn comes.
  started.catch(() => {});
  run.downloads.set(next.id, started);
}

/**
 * Imports every waiting message that needs no choice of the user (PDFs and files do). Notes and
 * links go in together in slices, each one update of the page; the window draws a frame after
 * every slice and every file, and the handled messages leave the inbox together every
 * MARK_EVERY_MS (one update of the inbox and one write of the settings).
 */
export async function importAllTelegram(): Promise<ImportAllResult> {
  const run: ImportRun = { notReady: null, downloads: new Map() };
  const inbox = useTelegram.getState().inbox;
  const waiting = inbox.filter((message) => !needsChoice(defaultImportAction(message)));
  let ok = 0;
  let skipped = inbox.length - waiting.length;
  let handled: number[] = [];
  let sliceStart = performance.now();
  let markedAt = sliceStart;
  for (const [index, message] of waiting.entries()) {
    const action = defaultImportAction(message);
    downloadAhead(run, waiting, index);
    downloadAhead(run, waiting, index + 1);
    try {
      // Notes and links are added at once, so that a run of them makes one update of the page.
      if (isImmediate(action) ? addImmediately(message, action) : await importInto(message, action, run)) {
        handled.push(message.id);
        ok += 1;
      } else skipped += 1;
    } catch (error) {
      skipped += 1;
      useTelegram.setState({ error: telegramErrorMessage(error) });
    }
    const next = waiting[index + 1];
    if (next && isImmediate(defaultImportAction(next)) && performance.now() - sliceStart < SLICE_MS) continue;
    if (handled.length > 0 && (!next || performance.now() - markedAt >= MARK_EVERY_MS)) {
      await markTelegramHandled(handled);
      handled = [];
      markedAt = performance.now();
    }
    await afterNextFrame();
    sliceStart = performance.now();
  }
  return { ok, skipped, warning: run.notReady };
}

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
import { downloadTelegramMessage, markTelegramHandled, telegramErrorMessage, useTelegram } from './telegram';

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

/** What one run of "Importa tutti" gathers: the warning for recordings left waiting. */
interface ImportRun {
  notReady: string | null;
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

async function addAsImage(message: TgMessage): Promise<void> {
  const file = await downloadTelegramMessage(message);
  await addImageFile(file.name, await file.bytes(), message.media?.mime ?? undefined);
  const caption = withoutTag(message.text);
  if (caption) refusedWhenFrozen(useAppStore.getState().addNote(translate('Didascalia di «{name}»: {text}', { name: file.name, text: caption })));
}

async function sendToPdfImport(message: TgMessage): Promise<void> {
  const file = await downloadTelegramMessage(message);
  const bytes = await file.bytes();
  await markTelegramHandled([message.id]);
  openPdfImport(file.name, bytes);
}

// A recording stays in the inbox until a job is queued: downloaded but not queued, it would
// be reachable from nowhere.
async function queueTranscript(message: TgMessage, run: ImportRun | null): Promise<boolean> {
  const file = await downloadTelegramMessage(message);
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
  await markTelegramHandled([message.id]);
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

async function importInto(message: TgMessage, action: ImportAction, run: ImportRun | null): Promise<boolean> {
  if (!useAppStore.getState().project) throw new Error(translate(NO_THESIS));
  switch (action) {
    case 'pdf':
      await sendToPdfImport(message);
      return true;
    case 'transcript':
      return queueTranscript(message, run);
    case 'note':
      addAsNote(message);
      break;
    case 'resource':
      addAsResource(message);
      break;
    case 'image':
      await addAsImage(message);
      break;
    case 'save':
      if (!(await saveOnComputer(message))) return false;
      break;
  }
  await markTelegramHandled([message.id]);
  return true;
}

/** True when the message went into the thesis (it leaves the inbox); false when it stays. */
export function importTelegramMessage(message: TgMessage, action: ImportAction): Promise<boolean> {
  return importInto(message, action, null);
}

export interface ImportAllResult {
  ok: number;
  skipped: number;
  /** Set when recordings stay in the inbox because transcription is not ready. */
  warning: string | null;
}

/** Imports every waiting message that needs no choice of the user (PDFs and files do). */
export async function importAllTelegram(): Promise<ImportAllResult> {
  const run: ImportRun = { notReady: null };
  let ok = 0;
  let skipped = 0;
  for (const message of [...useTelegram.getState().inbox]) {
    const action = defaultImportAction(message);
    if (action === 'pdf' || action === 'save') {
      skipped += 1;
      continue;
    }
    try {
      if (await importInto(message, action, run)) ok += 1;
      else skipped += 1;
    } catch (error) {
      skipped += 1;
      useTelegram.setState({ error: telegramErrorMessage(error) });
    }
  }
  return { ok, skipped, warning: run.notReady };
}

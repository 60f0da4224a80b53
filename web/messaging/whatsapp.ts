// Handing a text, and maybe a file, to WhatsApp. WhatsApp lets no application send for the
// user: it opens with the text written, and a file waits in Downloads, shown in the file
// manager, for the user to drag into the chat.
import { bytesToBase64 } from '../document/base64';
import { openExternal } from '../document/fileAccess';
import { baseName, joinPaths } from '../document/fileNames';
import { firstFreePath } from '../document/freePath';
import { invoke, openUrl, resolveDirectory, revealItemInDir } from '../shell/bridge';
import { isDesktopApp } from '../shell/platform';

/** WhatsApp's click-to-chat web service (deployment setting). */
export const WHATSAPP_WEB = 'https://wa.me';

/** A file already on disk, or content in memory (the thesis exported as DOCX). */
export type WhatsAppFile = { path: string } | { name: string; bytes: Uint8Array };

/** "shared": the system passed the file itself; "file": opened and the file revealed; "text": opened with the text. */
export type WhatsAppResult = 'shared' | 'file' | 'text';

/** "?text=…" for a text that is not blank, else nothing. */
export function whatsappQuery(text: string): string {
  const trimmed = text.trim();
  return trimmed ? `?text=${encodeURIComponent(trimmed)}` : '';
}

// A same-name file in Downloads may be the student's own earlier copy: it stays, and the new
// one takes the first free name beside it.
async function putInDownloads(name: string, bytes: Uint8Array): Promise<string> {
  const downloads = await resolveDirectory('Download');
  const target = await firstFreePath(downloads, name);
  const written = await invoke<string[]>('write_files_in_dir', { dir: downloads, files: [[baseName(target), bytesToBase64(bytes)]] });
  return written[0] ?? joinPaths(downloads, baseName(target));
}

async function sharedBySystem(text: string, path: string): Promise<boolean> {
  try {
    return (await invoke('share_whatsapp', { text, path })) === 'whatsapp';
  } catch {
    return false; // "unavailable": the link road below
  }
}

async function openedInApp(query: string): Promise<boolean> {
  try {
    await openUrl(`whatsapp://send${query}`);
    return true;
  } catch {
    return false;
  }
}

/** Opens WhatsApp with the text; a file goes to Downloads first. Fails only when the file cannot be written. */
export async function shareToWhatsApp(text: string, file: WhatsAppFile | null = null): Promise<WhatsAppResult> {
  const desktop = isDesktopApp();
  let path: string | null = null;
  if (file && desktop) path = 'path' in file ? file.path : await putInDownloads(file.name, file.bytes);
  if (path !== null && (await sharedBySystem(text, path))) return 'shared';
  const query = whatsappQuery(text);
  if (!(desktop && (await openedInApp(query)))) await openExternal(`${WHATSAPP_WEB}/${query}`);
  if (path === null) return 'text';
  await revealItemInDir(path).catch(() => {
    // The file is in Downloads all the same.
  });
  return 'file';
}

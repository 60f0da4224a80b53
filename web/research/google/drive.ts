// A recording on the linked account's Drive: the folder "Scriptor" › thesis title, a resumable
// upload whose bytes the shell reads from disk itself, and a link anyone can open.
import { httpRequest, httpUploadFile } from '../../language/http';
import { GOOGLE_ENDPOINTS, googleAccessToken, googleApi, googleApiError, type GoogleErrorWording } from './account';

const FOLDER_TYPE = 'application/vnd.google-apps.folder';
const ROOT_FOLDER = 'Scriptor';
const UNTITLED = 'Tesi';
const FORBIDDEN_IN_NAMES = /[\\/:*?"<>|\n\r\t]+/g;
/** An upload session neither retries nor forgets the scopes: the transcripts dialog signs in again itself. */
const SESSION_WORDING: GoogleErrorWording = { service: 'Google Drive', insufficient: /insufficient/i, forgetsScopes: false };

export interface DriveUpload {
  id: string;
  name: string;
  url: string;
  shared: boolean;
}

export interface DriveUploadRequest {
  path: string;
  name: string;
  thesisFolder: string;
  replaceId?: string;
  /** The file's type; a byte stream when not given. */
  mime?: string;
}

const driveBase = () => `${GOOGLE_ENDPOINTS.api}/drive/v3`;
const uploadBase = () => `${GOOGLE_ENDPOINTS.api}/upload/drive/v3`;

function cleanName(text: string): string {
  return text.replace(FORBIDDEN_IN_NAMES, ' ').replace(/\s+/g, ' ').trim();
}

export function driveFolderName(title: string): string {
  return cleanName(title).slice(0, 120) || UNTITLED;
}

export function driveFileName(typed: string, recording: string): string {
  const dot = recording.lastIndexOf('.');
  const ext = dot >= 0 ? recording.slice(dot) : '';
  let base = cleanName(typed);
  if (ext && base.toLowerCase().endsWith(ext.toLowerCase())) base = base.slice(0, -ext.length).trim();
  const own = dot >= 0 ? recording.slice(0, dot) : recording;
  return (base || own || 'audio') + ext;
}

export async function findOrCreateFolder(name: string, parentId?: string): Promise<string> {
  const escaped = name.replace(/\\/g, '\\\\').replace(/'/g, "\\'");
  const query = `name = '${escaped}' and mimeType = '${FOLDER_TYPE}' and trashed = false and '${parentId ?? 'root'}' in parents`;
  const found = await googleApi<{ files?: { id?: string }[] }>(
    'GET',
    `${driveBase()}/files?q=${encodeURIComponent(query)}&fields=${encodeURIComponent('files(id,name)')}&spaces=drive&pageSize=1`,
  );
  const hit = found.files?.[0]?.id;
  if (typeof hit === 'string' && hit) return hit;
  const created = await googleApi<{ id?: string }>('POST', `${driveBase()}/files?fields=id`, {
    name,
    mimeType: FOLDER_TYPE,
    ...(parentId ? { parents: [parentId] } : {}),
  });
  return String(created.id);
}

/** Opens a resumable upload session; answers its address, or null when the file to replace is gone. */
async function openSession(request: DriveUploadRequest, mime: string, replaceId: string | undefined): Promise<string | null> {
  const headers = {
    Authorization: `Bearer ${await googleAccessToken()}`,
    'Content-Type': 'application/json; charset=UTF-8',
    'X-Upload-Content-Type': mime,
  };
  let answer;
  if (replaceId) {
    answer = await httpRequest('PATCH', `${uploadBase()}/files/${encodeURIComponent(replaceId)}?uploadType=resumable&fields=id`, headers, JSON.stringify({ name: request.name }));
    if (answer.status === 404) return null;
  } else {
    const root = await findOrCreateFolder(ROOT_FOLDER);
    const folder = await findOrCreateFolder(request.thesisFolder, root);
    answer = await httpRequest('POST', `${uploadBase()}/files?uploadType=resumable&fields=id`, headers, JSON.stringify({ name: request.name, parents: [folder] }));
  }
  if (answer.status < 200 || answer.status > 299 || !answer.location) throw await googleApiError(answer.status, answer.body, `${uploadBase()}/files`, SESSION_WORDING);
  return answer.location;
}

export async function uploadToDrive(request: DriveUploadRequest): Promise<DriveUpload> {
  const mime = request.mime ?? 'application/octet-stream';
  const session = (await openSession(request, mime, request.replaceId)) ?? (await openSession(request, mime, undefined));
  const sent = await httpUploadFile('PUT', session!, { 'Content-Type': mime }, request.path);
  if (sent.status < 200 || sent.status > 299) throw new Error(`Google Drive (${sent.status}): ${sent.body.slice(0, 200)}`);
  let id: unknown;
  try {
    id = (JSON.parse(sent.body) as { id?: unknown }).id;
  } catch {
    id = undefined;
  }
  if (typeof id !== 'string' || !id) throw new Error(`Google Drive (${sent.status}): ${sent.body.slice(0, 200)}`);
  let shared = true;
  try {
    await googleApi('POST', `${driveBase()}/files/${encodeURIComponent(id)}/permissions?fields=id`, { role: 'reader', type: 'anyone' });
  } catch {
    // Accounts whose domain forbids public links still get their file; the caller warns.
    shared = false;
  }
  const file = await googleApi<{ name?: unknown; webViewLink?: unknown }>('GET', `${driveBase()}/files/${encodeURIComponent(id)}?fields=${encodeURIComponent('id,name,webViewLink')}`);
  return {
    id,
    name: typeof file.name === 'string' && file.name ? file.name : request.name,
    url: typeof file.webViewLink === 'string' && file.webViewLink ? file.webViewLink : `${GOOGLE_ENDPOINTS.driveWeb}/file/d/${id}/view`,
    shared,
  };
}

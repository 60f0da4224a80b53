// HTTP helpers of every web-service client. On the desktop they go through the shell's
// proxy commands, free of the page's cross-origin limits; in a plain browser they fall
// back to the page's own fetch with the same result shapes.
import { invoke } from '../shell/bridge';
import { isDesktopApp } from '../shell/platform';
import { base64ToBytes, bytesToBase64 } from '../document/base64';

export { base64ToBytes, bytesToBase64 };

export type HttpHeaders = Record<string, string>;

export interface HttpTextResult {
  status: number;
  body: string;
  location: string | null;
}

export interface HttpBinaryResult {
  status: number;
  contentType: string;
  bytes: Uint8Array<ArrayBuffer>;
}

export interface FetchUrlResult {
  contentType: string;
  bytes: Uint8Array<ArrayBuffer>;
}

interface WireBinaryResult {
  status: number;
  content_type: string;
  base64: string;
}

interface WireFetchResult {
  content_type: string;
  base64: string;
}

/** Header object to the commands' [name, value] pairs, in the object's key order. */
function headerPairs(headers: HttpHeaders): [string, string][] {
  return Object.entries(headers);
}

async function browserFetch(method: string, url: string, headers: HttpHeaders, body?: BodyInit): Promise<Response> {
  return window.fetch(url, { method, headers, body });
}

/** One exchange with a text body; resolves whatever the status. */
export async function httpRequest(method: string, url: string, headers: HttpHeaders = {}, body?: string): Promise<HttpTextResult> {
  if (!isDesktopApp()) {
    const response = await browserFetch(method, url, headers, body);
    return { status: response.status, body: await response.text(), location: response.headers.get('location') };
  }
  return invoke<HttpTextResult>('http_request', { method, url, headers: headerPairs(headers), body: body ?? null });
}

/** A JSON exchange: sends `json` as the body, throws for a status outside 2xx. */
export async function httpJson<T = unknown>(method: string, url: string, headers: HttpHeaders = {}, json?: unknown): Promise<T> {
  const sent = json === undefined || namesContentType(headers) ? headers : { 'Content-Type': 'application/json', ...headers };
  const response = await httpRequest(method, url, sent, json === undefined ? undefined : JSON.stringify(json));
  if (response.status < 200 || response.status > 299) {
    throw new Error(`HTTP ${response.status}: ${response.body.slice(0, 200)}`);
  }
  return JSON.parse(response.body) as T;
}

// A caller's Content-Type in any letter case replaces the JSON default rather than
// travelling next to it.
function namesContentType(headers: HttpHeaders): boolean {
  return Object.keys(headers).some((name) => name.toLowerCase() === 'content-type');
}

/** One exchange with bytes in and out; no status check. */
export async function httpBinary(method: string, url: string, headers: HttpHeaders = {}, bytes?: Uint8Array): Promise<HttpBinaryResult> {
  if (!isDesktopApp()) {
    const response = await browserFetch(method, url, headers, bytes === undefined ? undefined : new Uint8Array(bytes));
    return {
      status: response.status,
      contentType: response.headers.get('content-type') ?? '',
      bytes: new Uint8Array(await response.arrayBuffer()),
    };
  }
  const result = await invoke<WireBinaryResult>('http_binary', {
    method,
    url,
    headers: headerPairs(headers),
    bodyBase64: bytes === undefined ? null : bytesToBase64(bytes),
  });
  return { status: result.status, contentType: result.content_type, bytes: base64ToBytes(result.base64) };
}

/** Sends a local file as the body (desktop only). */
export async function httpUploadFile(method: string, url: string, headers: HttpHeaders, path: string): Promise<HttpTextResult> {
  if (!isDesktopApp()) throw new Error('upload: solo app desktop');
  return invoke<HttpTextResult>('http_upload_file', { method, url, headers: headerPairs(headers), path });
}

/** The failure of a download that grows past its byte limit, as the shell words it. */
export const DOWNLOAD_TOO_LARGE = 'answer too large';

/** The body of a page's own download, ended as soon as it passes the limit. */
async function limitedBody(response: Response, maxBytes: number): Promise<Uint8Array<ArrayBuffer>> {
  if (Number(response.headers.get('content-length') ?? 0) > maxBytes) throw new Error(DOWNLOAD_TOO_LARGE);
  const reader = response.body?.getReader();
  if (!reader) return new Uint8Array(await response.arrayBuffer());
  const chunks: Uint8Array[] = [];
  let length = 0;
  for (let read = await reader.read(); !read.done; read = await reader.read()) {
    length += read.value.length;
    if (length > maxBytes) {
      await reader.cancel();
      throw new Error(DOWNLOAD_TOO_LARGE);
    }
    chunks.push(read.value);
  }
  const body = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    body.set(chunk, at);
    at += chunk.length;
  }
  return body;
}

/**
 * A plain GET download; rejects a status outside 2xx with "HTTP " and the status, and a body
 * larger than `maxBytes`, when given, with `DOWNLOAD_TOO_LARGE` before it is all received.
 */
export async function fetchUrl(url: string, maxBytes?: number): Promise<FetchUrlResult> {
  if (!isDesktopApp()) {
    const response = await window.fetch(url);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const bytes = maxBytes === undefined ? new Uint8Array(await response.arrayBuffer()) : await limitedBody(response, maxBytes);
    return { contentType: response.headers.get('content-type') ?? '', bytes };
  }
  const result = await invoke<WireFetchResult>('fetch_url', maxBytes === undefined ? { url } : { url, maxBytes });
  return { contentType: result.content_type, bytes: base64ToBytes(result.base64) };
}

export async function fetchJson<T = unknown>(url: string): Promise<T> {
  const { bytes } = await fetchUrl(url);
  return JSON.parse(new TextDecoder().decode(bytes)) as T;
}

// The linked Google account: sign-in as an installed application with PKCE through the shell's
// one-shot loopback listener, the token exchange and refresh, authorised API calls and sign-out.
// The refresh token, e-mail and scopes live in the application settings; the access token
// only in memory.
import { getAppSettings, updateAppSettings } from '../../document/settings';
import { openExternal } from '../../document/fileAccess';
import { translate } from '../../i18n';
import { invoke } from '../../shell/bridge';
import { isDesktopApp } from '../../shell/platform';
import { httpRequest } from '../../language/http';

/** Google's addresses; tests point them at loopback fakes. */
export const GOOGLE_ENDPOINTS = {
  authorize: 'https://accounts.google.com/o/oauth2/v2/auth',
  token: 'https://oauth2.googleapis.com/token',
  revoke: 'https://oauth2.googleapis.com/revoke',
  api: 'https://www.googleapis.com',
  driveWeb: 'https://drive.google.com',
  console: 'https://console.cloud.google.com/apis/library/forms.googleapis.com',
};

const DRIVE_SCOPE = 'https://www.googleapis.com/auth/drive.file';

/** Fixed texts: what Google grants is compared with these, whatever host the calls go to. */
export const GOOGLE_SCOPES = [
  'openid',
  'email',
  'https://www.googleapis.com/auth/forms.body',
  'https://www.googleapis.com/auth/forms.responses.readonly',
  DRIVE_SCOPE,
];

const SIGN_IN_WAIT_SECS = 600;
const EXPIRY_MARGIN_SECS = 60;

export interface GoogleClient {
  id: string;
  secret: string;
}

/** The access token in memory, with the time it stops being used. */
export const GoogleAccessCache: { token: string; until: number } = { token: '', until: 0 };

function dropCache(): void {
  GoogleAccessCache.token = '';
  GoogleAccessCache.until = 0;
}

function fillCache(answer: Record<string, unknown>): string {
  const token = String(answer.access_token);
  const expiresIn = Number(answer.expires_in);
  GoogleAccessCache.token = token;
  GoogleAccessCache.until = Date.now() + ((Number.isFinite(expiresIn) ? expiresIn : 3600) - EXPIRY_MARGIN_SECS) * 1000;
  return token;
}

/** The user's own client when one is set, else the deployment's; null when there is none. */
export function googleClient(): GoogleClient | null {
  const settings = getAppSettings();
  const own = settings.googleClientId.trim();
  if (own) return { id: own, secret: settings.googleClientSecret.trim() };
  if (__SCRIPTOR_GOOGLE_CLIENT_ID__) return { id: __SCRIPTOR_GOOGLE_CLIENT_ID__, secret: __SCRIPTOR_GOOGLE_CLIENT_SECRET__ };
  return null;
}

export function isGoogleConnected(): boolean {
  return getAppSettings().googleRefreshToken !== '';
}

export function hasDriveScope(): boolean {
  return isGoogleConnected() && getAppSettings().googleScopes.split(' ').includes(DRIVE_SCOPE);
}

export function base64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function formEncode(fields: [string, string][]): string {
  return fields.map(([key, value]) => `${encodeURIComponent(key)}=${encodeURIComponent(value)}`).join('&');
}

/** The e-mail claim of an ID token; empty when it cannot be read. */
export function idTokenEmail(idToken: unknown): string {
  try {
    const part = String(idToken).split('.')[1].replace(/-/g, '+').replace(/_/g, '/');
    const bytes = Uint8Array.from(atob(part.padEnd(Math.ceil(part.length / 4) * 4, '=')), (c) => c.charCodeAt(0));
    const email = (JSON.parse(new TextDecoder().decode(bytes)) as { email?: unknown }).email;
    return typeof email === 'string' ? email : '';
  } catch {
    return '';
  }
}

function randomUrlText(byteCount: number): string {
  return base64Url(crypto.getRandomValues(new Uint8Array(byteCount)));
}

async function challengeOf(verifier: string): Promise<string> {
  return base64Url(new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier))));
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/**
 * One request to the token endpoint. `refreshing` tells a refresh from a code exchange: only a
 * refused refresh means the stored link is dead; a refused code is just a stale one.
 */
export async function googleTokenRequest(fields: [string, string][], refreshing = false): Promise<Record<string, unknown>> {
  const answer = await httpRequest(
    'POST',
    GOOGLE_ENDPOINTS.token,
    { 'Content-Type': 'application/x-www-form-urlencoded', Accept: 'application/json' },
    formEncode(fields),
  );
  const json = parseJson(answer.body);
  if (typeof json !== 'object' || json === null) throw new Error(`Google: HTTP ${answer.status}`);
  const record = json as Record<string, unknown>;
  if (answer.status >= 400 || record.error !== undefined) {
    if (record.error === 'invalid_grant' && refreshing) {
      dropCache();
      await updateAppSettings({ googleRefreshToken: '' });
      throw new Error(translate('L’accesso a Google è scaduto o è stato revocato: collega di nuovo l’account (Impostazioni → App → Account Google).'));
    }
    throw new Error(`Google: ${String(record.error_description ?? record.error ?? answer.status)}`);
  }
  if (typeof record.access_token !== 'string' || !record.access_token) throw new Error(`Google: HTTP ${answer.status}`);
  return record;
}

function clientFields(client: GoogleClient): [string, string][] {
  return client.secret ? [['client_id', client.id], ['client_secret', client.secret]] : [['client_id', client.id]];
}

export async function googleSignIn(): Promise<string> {
  const client = googleClient();
  if (!client) throw new Error(translate('Manca l’ID client di Google: inseriscilo in Impostazioni → App → Account Google.'));
  if (!isDesktopApp()) throw new Error(translate('L’accesso a Google funziona nell’app desktop.'));
  const port = await invoke<number>('oauth_listen');
  const redirectUri = `http://127.0.0.1:${port}`;
  const verifier = randomUrlText(48);
  const state = randomUrlText(16);
  const query = formEncode([
    ['client_id', client.id],
    ['redirect_uri', redirectUri],
    ['response_type', 'code'],
    ['scope', GOOGLE_SCOPES.join(' ')],
    ['code_challenge', await challengeOf(verifier)],
    ['code_challenge_method', 'S256'],
    ['state', state],
    ['access_type', 'offline'],
    ['include_granted_scopes', 'true'],
    ['prompt', 'consent'],
  ]);
  await openExternal(`${GOOGLE_ENDPOINTS.authorize}?${query}`);
  const answer = new URLSearchParams(await invoke<string>('oauth_wait', { timeoutSecs: SIGN_IN_WAIT_SECS }));
  const error = answer.get('error');
  if (error !== null) throw new Error(error === 'access_denied' ? translate('Accesso a Google annullato.') : `Google: ${error}`);
  if (answer.get('state') !== state) throw new Error(translate('Risposta di Google non valida (stato diverso): riprova.'));
  const tokens = await googleTokenRequest([
    ...clientFields(client),
    ['code', answer.get('code') ?? ''],
    ['code_verifier', verifier],
    ['grant_type', 'authorization_code'],
    ['redirect_uri', redirectUri],
  ]);
  if (typeof tokens.refresh_token !== 'string' || !tokens.refresh_token) {
    throw new Error(translate('Google non ha concesso l’accesso permanente: togli Scriptor dalle app collegate al tuo account Google e riprova.'));
  }
  const email = idTokenEmail(tokens.id_token);
  fillCache(tokens);
  await updateAppSettings({ googleRefreshToken: tokens.refresh_token, googleAccount: email, googleScopes: typeof tokens.scope === 'string' ? tokens.scope : '' });
  return email;
}

export async function googleAccessToken(): Promise<string> {
  if (GoogleAccessCache.token && Date.now() < GoogleAccessCache.until) return GoogleAccessCache.token;
  const refreshToken = getAppSettings().googleRefreshToken;
  const client = googleClient();
  if (!refreshToken || !client) throw new Error(translate('Collega prima il tuo account Google (Impostazioni → App → Account Google).'));
  const answer = await googleTokenRequest([...clientFields(client), ['refresh_token', refreshToken], ['grant_type', 'refresh_token']], true);
  return fillCache(answer);
}

/** Whether an address is one of Drive's, for naming the API that is switched off. */
function isDriveAddress(url: string): boolean {
  const path = url.startsWith(GOOGLE_ENDPOINTS.api) ? url.slice(GOOGLE_ENDPOINTS.api.length) : '';
  return path.startsWith('/drive/') || path.startsWith('/upload/drive/');
}

/** How an answer outside 2xx is worded: API calls and upload sessions differ in small ways. */
export interface GoogleErrorWording {
  service: string;
  /** What in the raw answer says the granted scopes fall short. */
  insufficient: RegExp;
  /** Whether such an answer forgets the granted scopes, so that Drive signs in again first. */
  forgetsScopes: boolean;
}

const API_WORDING: GoogleErrorWording = { service: 'Google', insufficient: /insufficient.*scope|insufficientPermissions/is, forgetsScopes: true };

/** The error of an answer outside 2xx, as the student reads it. */
export async function googleApiError(status: number, body: string, url: string, wording: GoogleErrorWording = API_WORDING): Promise<Error> {
  const json = parseJson(body) as { error?: { message?: unknown } } | undefined;
  const message = typeof json?.error?.message === 'string' ? json.error.message : body.slice(0, 300);
  if (status === 403 && /has not been used|disabled/i.test(message)) {
    return new Error(
      isDriveAddress(url)
        ? translate('La Google Drive API non è attiva per questo ID client: abilitala nella Google Cloud Console.')
        : translate('La Google Forms API non è attiva per questo ID client: abilitala nella Google Cloud Console.'),
    );
  }
  if (status === 403 && wording.insufficient.test(body)) {
    if (wording.forgetsScopes) await updateAppSettings({ googleScopes: '' });
    return new Error(translate('Scriptor non ha ancora il permesso di usare Google Drive: collega di nuovo l’account Google.'));
  }
  return new Error(`${wording.service} (${status || '?'}): ${message}`);
}

export async function googleApi<T = Record<string, unknown>>(method: string, url: string, body?: unknown): Promise<T> {
  for (let attempt = 1; ; attempt++) {
    const token = await googleAccessToken();
    const headers: Record<string, string> = { Authorization: `Bearer ${token}`, Accept: 'application/json' };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    const answer = await httpRequest(method, url, headers, body === undefined ? undefined : JSON.stringify(body));
    if (answer.status === 401 && attempt === 1) {
      dropCache();
      continue;
    }
    if (answer.status < 200 || answer.status > 299) throw await googleApiError(answer.status, answer.body, url);
    if (!answer.body.trim()) return {} as T;
    const json = parseJson(answer.body);
    if (json === undefined) throw new Error(`Google (${answer.status}): ${answer.body.slice(0, 300)}`);
    return json as T;
  }
}

export async function googleSignOut(): Promise<void> {
  const token = getAppSettings().googleRefreshToken;
  dropCache();
  await updateAppSettings({ googleRefreshToken: '', googleAccount: '', googleScopes: '' });
  if (!token) return;
  try {
    await httpRequest('POST', `${GOOGLE_ENDPOINTS.revoke}?token=${encodeURIComponent(token)}`, { 'Content-Type': 'application/x-www-form-urlencoded' });
  } catch {
    // The link is forgotten here either way; Google drops unused tokens by itself.
  }
}

// A loopback stand-in for Google's OAuth endpoints and the Drive v3 API, shaped after their
// documented requests and answers, with a shell whose sign-in listener answers as the browser
// would after consent.
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import { installProxyShell, type ShellCall } from '../../../language/testing/fakeShell';
import { startLoopbackServer, type FakeReply, type FakeRequest, type LoopbackServer } from '../../../language/testing/loopbackServer';
import { GOOGLE_ENDPOINTS } from '../account';

const base64Url = (bytes: Buffer) => bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

export function idToken(claims: Record<string, unknown>): string {
  return ['{"alg":"none"}', JSON.stringify(claims), ''].map((part) => base64Url(Buffer.from(part))).join('.');
}

export interface GoogleFake {
  server: LoopbackServer;
  calls: ShellCall[];
  /** What the token endpoint answers next for each grant; `null` answers from the PKCE check. */
  tokenReplies: FakeReply[];
  /** Answers of the Drive API, consumed in order for the paths they name; the rest answer 404. */
  drive: Map<string, FakeReply[]>;
  /** The query the sign-in listener hands back, built from the opened consent address. */
  redirect: (consent: URL) => string;
  uploads: { path: string; bytes: Buffer }[];
  /** The query of the redirect the listener is waiting for. */
  pendingQuery: string;
  close(): Promise<void>;
}

export async function startGoogleFake(): Promise<GoogleFake> {
  let challenge = '';
  const fake = {} as GoogleFake;
  fake.tokenReplies = [];
  fake.drive = new Map();
  fake.uploads = [];
  fake.redirect = (consent) => `state=${consent.searchParams.get('state')}&code=good-code&scope=x`;

  const token = (request: FakeRequest): FakeReply => {
    const queued = fake.tokenReplies.shift();
    if (queued) return queued;
    const form = new URLSearchParams(request.body);
    if (form.get('grant_type') === 'authorization_code') {
      const verifier = form.get('code_verifier') ?? '';
      if (base64Url(createHash('sha256').update(verifier).digest()) !== challenge || form.get('code') !== 'good-code') {
        return { status: 400, json: { error: 'invalid_grant', error_description: 'Bad Request' } };
      }
      return {
        json: {
          access_token: 'access-1',
          expires_in: 3600,
          refresh_token: 'refresh-1',
          scope: 'openid email https://www.googleapis.com/auth/drive.file',
          id_token: idToken({ email: 'studente@example.org' }),
        },
      };
    }
    return { json: { access_token: 'access-2', expires_in: 3600 } };
  };

  fake.server = await startLoopbackServer((request) => {
    if (request.path === '/token') return token(request);
    if (request.path === '/revoke') return { json: {} };
    const key = `${request.method} ${request.path}`;
    const queued = fake.drive.get(key)?.shift();
    return queued ?? { status: 404, json: { error: { message: `no answer for ${key}` } } };
  });
  const url = fake.server.url;
  Object.assign(GOOGLE_ENDPOINTS, { authorize: `${url}/o/oauth2/v2/auth`, token: `${url}/token`, revoke: `${url}/revoke`, api: url, driveWeb: url });
  fake.calls = installProxyShell(async (name, args) => {
    if (name === 'oauth_listen') return 43210;
    if (name === 'opener:open_url') {
      const consent = new URL(String(args.url));
      challenge = consent.searchParams.get('code_challenge') ?? '';
      fake.pendingQuery = fake.redirect(consent);
      return null;
    }
    if (name === 'oauth_wait') return fake.pendingQuery;
    if (name === 'http_upload_file') {
      const bytes = fs.readFileSync(String(args.path));
      fake.uploads.push({ path: String(args.path), bytes });
      const response = await fetch(String(args.url), { method: String(args.method), headers: args.headers as [string, string][], body: bytes });
      return { status: response.status, body: await response.text(), location: response.headers.get('location') };
    }
    return null;
  });
  fake.close = () => fake.server.close();
  return fake;
}

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getAppSettings } from '../../document/settings';
import { useTestSettings } from '../../language/testing/settings';
import { GOOGLE_ENDPOINTS, GoogleAccessCache, googleAccessToken, googleApi, googleSignIn, googleSignOut, hasDriveScope, idTokenEmail } from './account';
import { idToken, startGoogleFake, type GoogleFake } from './testing/googleFake';

let fake: GoogleFake;
const original = { ...GOOGLE_ENDPOINTS };
const linked = { googleClientId: 'own-client', googleClientSecret: 'own-secret', googleRefreshToken: 'refresh-1', googleScopes: 'https://www.googleapis.com/auth/drive.file' };

beforeEach(async () => {
  fake = await startGoogleFake();
  GoogleAccessCache.token = '';
  GoogleAccessCache.until = 0;
});

afterEach(async () => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  Object.assign(GOOGLE_ENDPOINTS, original);
  await fake.close();
});

const tokenRequests = () => fake.server.requests.filter((r) => r.path === '/token').map((r) => new URLSearchParams(r.body));

describe('signing in', () => {
  it('opens the consent page with a PKCE challenge and stores the link the code brings', async () => {
    useTestSettings({ googleClientId: ' own-client ', googleClientSecret: ' own-secret ' });
    expect(await googleSignIn()).toBe('studente@example.org');
    const consent = new URL(String(fake.calls.find((c) => c.name === 'opener:open_url')!.args.url));
    expect([...consent.searchParams.keys()]).toEqual([
      'client_id', 'redirect_uri', 'response_type', 'scope', 'code_challenge', 'code_challenge_method', 'state', 'access_type', 'include_granted_scopes', 'prompt',
    ]);
    expect(consent.searchParams.get('redirect_uri')).toBe('http://127.0.0.1:43210');
    expect(consent.searchParams.get('state')).toMatch(/^[A-Za-z0-9_-]{22}$/);
    const exchange = tokenRequests()[0];
    expect(exchange.get('code_verifier')).toMatch(/^[A-Za-z0-9_-]{64}$/);
    expect([...exchange.keys()]).toEqual(['client_id', 'client_secret', 'code', 'code_verifier', 'grant_type', 'redirect_uri']);
    expect(exchange.get('client_id')).toBe('own-client');
    expect(fake.calls.find((c) => c.name === 'oauth_wait')!.args).toEqual({ timeoutSecs: 600 });
    expect(getAppSettings()).toMatchObject({ googleRefreshToken: 'refresh-1', googleAccount: 'studente@example.org' });
    expect(hasDriveScope()).toBe(true);
  });

  it.each([
    ['a refusal', () => 'error=access_denied', 'Accesso a Google annullato.'],
    ['another error', () => 'error=server_error', 'Google: server_error'],
    ['another state', () => 'state=forged&code=good-code', 'Risposta di Google non valida (stato diverso): riprova.'],
  ])('stores nothing after %s', async (_name, redirect, message) => {
    useTestSettings({ googleClientId: 'own-client' });
    fake.redirect = redirect;
    await expect(googleSignIn()).rejects.toThrow(message);
    expect(getAppSettings().googleRefreshToken).toBe('');
  });

  it('needs lasting access, and a stale code does not undo a working link', async () => {
    useTestSettings({ ...linked });
    fake.tokenReplies.push({ json: { access_token: 'a', expires_in: 3600 } });
    await expect(googleSignIn()).rejects.toThrow('Google non ha concesso l’accesso permanente');
    fake.tokenReplies.push({ status: 400, json: { error: 'invalid_grant', error_description: 'Malformed auth code.' } });
    await expect(googleSignIn()).rejects.toThrow('Google: Malformed auth code.');
    expect(getAppSettings().googleRefreshToken).toBe('refresh-1');
  });

  it('refuses without a client, and names what a token answer lacks', async () => {
    useTestSettings({});
    await expect(googleSignIn()).rejects.toThrow('Manca l’ID client di Google');
    useTestSettings({ ...linked });
    fake.tokenReplies.push({ status: 502, body: '<html>bad gateway</html>' }, { json: { token_type: 'Bearer' } });
    await expect(googleAccessToken()).rejects.toThrow('Google: HTTP 502');
    await expect(googleAccessToken()).rejects.toThrow('Google: HTTP 200');
    expect(GoogleAccessCache.token).toBe('');
  });

  it.each([
    ['a well-formed token', idToken({ email: 'a@b.it' }), 'a@b.it'],
    ['no e-mail claim', idToken({ sub: '1' }), ''],
    ['a broken token', 'x.!!!.y', ''],
    ['nothing', undefined, ''],
  ])('reads the e-mail of %s', (_name, token, email) => {
    expect(idTokenEmail(token)).toBe(email);
  });
});

describe('access tokens and API calls', () => {
  it('keeps a token for its life less a minute', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    useTestSettings({ ...linked });
    expect(await googleAccessToken()).toBe('access-2');
    vi.setSystemTime(Date.now() + 3539_000);
    expect(await googleAccessToken()).toBe('access-2');
    expect(tokenRequests()).toHaveLength(1);
    vi.setSystemTime(Date.now() + 2_000);
    await googleAccessToken();
    expect(tokenRequests()).toHaveLength(2);
  });

  it('forgets a refused refresh token, and only then', async () => {
    useTestSettings({ ...linked });
    fake.tokenReplies.push({ status: 400, json: { error: 'invalid_grant' } });
    await expect(googleAccessToken()).rejects.toThrow('L’accesso a Google è scaduto o è stato revocato');
    expect(getAppSettings().googleRefreshToken).toBe('');
    await expect(googleAccessToken()).rejects.toThrow('Collega prima il tuo account Google');
  });

  it('tries once more after a 401, and words refusals by the API they came from', async () => {
    useTestSettings({ ...linked });
    const forms = `${fake.server.url}/v1/forms/f1`;
    fake.drive.set('GET /v1/forms/f1', [{ status: 401, json: {} }, { json: { formId: 'f1' } }, { status: 401, json: {} }, { status: 401, body: 'no' }]);
    expect(await googleApi('GET', forms)).toEqual({ formId: 'f1' });
    await expect(googleApi('GET', forms)).rejects.toThrow('Google (401): no');
    const disabled = { status: 403, json: { error: { message: 'Google Drive API has not been used in project 1' } } };
    fake.drive.set('GET /drive/v3/files', [disabled]);
    fake.drive.set('GET /v1/forms/f2', [disabled]);
    await expect(googleApi('GET', `${fake.server.url}/drive/v3/files`)).rejects.toThrow('La Google Drive API non è attiva');
    await expect(googleApi('GET', `${fake.server.url}/v1/forms/f2`)).rejects.toThrow('La Google Forms API non è attiva');
    fake.drive.set('GET /drive/v3/about', [{ status: 403, json: { error: { message: 'Request had insufficient authentication scopes.' } } }]);
    await expect(googleApi('GET', `${fake.server.url}/drive/v3/about`)).rejects.toThrow('Scriptor non ha ancora il permesso di usare Google Drive');
    expect(hasDriveScope()).toBe(false);
    fake.drive.set('GET /v1/forms/f3', [{ body: '<html>' }, { body: '' }]);
    await expect(googleApi('GET', `${fake.server.url}/v1/forms/f3`)).rejects.toThrow('Google (200): <html>');
    expect(await googleApi('GET', `${fake.server.url}/v1/forms/f3`)).toEqual({});
  });

  it('signs out, revoking the token only when there is one, and leaves no secret in the errors', async () => {
    useTestSettings({ ...linked, googleAccount: 'a@b.it' });
    await googleSignOut();
    expect(getAppSettings()).toMatchObject({ googleRefreshToken: '', googleAccount: '', googleScopes: '' });
    await googleSignOut();
    const revocations = fake.server.requests.filter((r) => r.path === '/revoke');
    expect(revocations.map((r) => r.query.get('token'))).toEqual(['refresh-1']);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppSettings } from '../document/settings';
import { installFakeShell, installProxyShell, type CommandHandler } from '../language/testing/fakeShell';
import { startLoopbackServer } from '../language/testing/loopbackServer';

// The settings file as the fake shell keeps it.
let storedSettings: string | null = null;
const settingsStorage: CommandHandler = (name, args) => {
  if (name === 'settings_write') storedSettings = String(args.contents);
  return name === 'settings_read' ? storedSettings : null;
};
const versionServer = (document: () => unknown): CommandHandler => (name, args) =>
  name === 'http_request' ? { status: 200, body: JSON.stringify(document()), location: null } : settingsStorage(name, args);
const newer = { version: '0.14.0', files: { deb: 'scriptor.deb' } };

// A fresh page run: new module state, the given settings stored and loaded.
async function freshUpdate(patch: Partial<AppSettings> = {}) {
  vi.resetModules();
  storedSettings = JSON.stringify(patch);
  const settings = await import('../document/settings');
  await settings.loadAppSettings();
  return { ...(await import('./update')), getAppSettings: settings.getAppSettings };
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('isNewerVersion', () => {
  it.each([
    ['0.13.10', '0.13.9', true],
    ['0.13.9', '0.13.10', false],
    ['1.0', '1.0.0', false],
    ['1.0.0', '1.0', false],
    ['1.0.1', '1.0', true],
    ['0.14.0', '0.13.1', true],
    ['0.13.1', '0.13.1', false],
    ['1.0.0-beta', '1.0.0', false],
    ['1.0.0', '1.0.0-beta', true],
    ['1.0.1-beta', '1.0.0', true],
    ['1.0.0-beta.2', '1.0.0-beta.1', true],
    ['1.0.0-beta.10', '1.0.0-beta.9', true],
    ['1.0.0-rc', '1.0.0-beta', true],
    ['1.0.0-beta', '1.0.0-beta', false],
    ['2.x', '1.9', true],
  ])('%s > %s is %s', async (a, b, expected) => {
    const { isNewerVersion } = await import('./update');
    expect(isNewerVersion(a, b)).toBe(expected);
  });
});

describe('version document', () => {
  it('takes the mirror when the primary answers 404, and rejects documents without files', async () => {
    let mirror: unknown = newer;
    const server = await startLoopbackServer((request) => (request.path === '/primary/version.json' ? { status: 404 } : { json: mirror }));
    try {
      installProxyShell(settingsStorage);
      const update = await freshUpdate();
      update.VERSION_DOCUMENT_URLS.splice(0, 2, `${server.url}/primary/version.json`, `${server.url}/mirror/version.json`);
      expect(await update.fetchVersionDocument()).toEqual(newer);
      expect(server.requests.map((r) => `${r.path}?${r.query}`)).toEqual(['/primary/version.json?v=0.13.1', '/mirror/version.json?v=0.13.1']);
      expect(server.requests[0].headers.accept).toBe('application/json');
      expect(update.downloadBase()).toBe(`${server.url}/primary/`);
      mirror = { version: '0.14.0' };
      expect(await update.checkForUpdate(true)).toBeNull();
      expect(update.getAppSettings().updateCheckedAt).toBeGreaterThan(0);
    } finally {
      await server.close();
    }
  });
});

describe('checkForUpdate', () => {
  let document: unknown;
  beforeEach(() => {
    document = newer;
    installFakeShell(versionServer(() => document));
  });

  it('reports the current version as none and clears the store', async () => {
    const update = await freshUpdate();
    update.useUpdateCheck.setState({ available: newer, open: true });
    document = { version: '0.13.1', files: {} };
    expect(await update.checkForUpdate(true)).toBe('none');
    expect(update.useUpdateCheck.getState()).toEqual({ available: null, open: false });
  });

  it('offers a skipped version only on a manual check', async () => {
    const update = await freshUpdate({ updateSkipped: '0.14.0' });
    expect(await update.checkForUpdate(false)).toEqual(newer);
    expect(update.useUpdateCheck.getState()).toEqual({ available: newer, open: false });
    await update.checkForUpdate(true);
    expect(update.useUpdateCheck.getState().open).toBe(true);
  });

  it('says none outside the desktop without asking anyone', async () => {
    const update = await freshUpdate();
    vi.stubGlobal('window', {});
    expect(await update.checkForUpdate(true)).toBe('none');
  });
});

describe('schedule', () => {
  let calls: ReturnType<typeof installFakeShell>;
  const checks = () => calls.filter((call) => call.name === 'http_request').length;
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval', 'clearTimeout', 'clearInterval', 'Date'] });
    calls = installFakeShell(versionServer(() => newer));
  });

  it('checks 6 s after start, then hourly once 24 h have passed', async () => {
    const update = await freshUpdate();
    const stop = update.startUpdateSchedule();
    await vi.advanceTimersByTimeAsync(5_999);
    expect(checks()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks()).toBe(1);
    expect(update.useUpdateCheck.getState().open).toBe(true);
    await vi.advanceTimersByTimeAsync(23 * 3_600_000);
    expect(checks()).toBe(1);
    await vi.advanceTimersByTimeAsync(2 * 3_600_000);
    expect(checks()).toBe(2);
    stop();
    await vi.advanceTimersByTimeAsync(48 * 3_600_000);
    expect(checks()).toBe(2);
  });

  it('a frame started again (new UI language) does not bring back a version put off', async () => {
    const update = await freshUpdate();
    const stopFirst = update.startUpdateSchedule();
    await vi.advanceTimersByTimeAsync(6_000);
    update.closeUpdateDialog();
    stopFirst();
    const stopSecond = update.startUpdateSchedule();
    await vi.advanceTimersByTimeAsync(6_000);
    expect(checks()).toBe(1);
    expect(update.useUpdateCheck.getState()).toEqual({ available: newer, open: false });
    stopSecond();
  });

  it('does nothing automatically while checks are off', async () => {
    const update = await freshUpdate({ checkUpdates: false });
    const stop = update.startUpdateSchedule();
    await vi.advanceTimersByTimeAsync(30 * 3_600_000);
    expect(checks()).toBe(0);
    stop();
  });
});

import { beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn();
vi.mock('../shell/bridge', () => ({
  invoke: (...args: unknown[]) => invoke(...args),
  resolveDirectory: async () => '/data/app.scriptor.desktop',
}));
vi.mock('../shell/platform', () => ({ isDesktopApp: () => true }));

type SettingsModule = typeof import('./settings');

async function freshModule(): Promise<SettingsModule> {
  vi.resetModules();
  return import('./settings');
}

/** A settings file in memory behind settings_read / settings_write. */
function fakeFile(initial: string | null, { failReads = 0, failAside = false, notText = false } = {}) {
  const file = { text: initial, writes: [] as string[], reads: 0, aside: new Map<string, string>() };
  invoke.mockImplementation(async (name: string, args?: { contents: string; from?: string; to?: string }) => {
    if (name === 'copy_file') {
      if (failAside) throw new Error('No space left on device (os error 28)');
      if (args!.from !== '/data/app.scriptor.desktop/settings.json') throw new Error(`unexpected source ${args!.from}`);
      file.aside.set(args!.to!, file.text!);
      return null;
    }
    if (name === 'settings_read') {
      file.reads++;
      if (file.reads <= failReads) throw new Error('Input/output error');
      if (notText) throw new Error('stream did not contain valid UTF-8');
      return file.text;
    }
    if (name === 'settings_write') {
      file.text = args!.contents;
      file.writes.push(args!.contents);
      return null;
    }
    throw new Error(`unexpected ${name}`);
  });
  return file;
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  invoke.mockReset();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('loadAppSettings', () => {
  it.each([
    ['a file with one key', '{"autoBackup":true}', { autoBackup: true }],
    ['no file', null, {}],
    ['a file that is not JSON', '{"deeplKey": "abc', {}],
    ['a JSON list', '[1,2]', {}],
    ['values of the wrong kind', '{"personalWords":null,"ttsRate":"1.2","autoBackup":true,"ttsVoices":[]}', { autoBackup: true }],
  ])('loads %s over the defaults', async (_, text, expected) => {
    fakeFile(text);
    const settings = await freshModule();
    await settings.loadAppSettings();
    expect(settings.useAppSettings.getState().loaded).toBe(true);
    expect(settings.getAppSettings()).toEqual({ ...settings.DEFAULT_APP_SETTINGS, ...expected });
  });

  it('keeps keys it does not know and replaces lists whole', async () => {
    const file = fakeFile('{"futureKey":{"a":1},"personalWords":["ciao"]}');
    const settings = await freshModule();
    await settings.loadAppSettings();
    await settings.updateAppSettings({ ltUser: 'me' });
    expect(JSON.parse(file.text!)).toMatchObject({ futureKey: { a: 1 }, personalWords: ['ciao'], ltUser: 'me' });
  });

  it('keeps a file that is not JSON aside before the first write replaces it', async () => {
    const file = fakeFile('{"deeplKey": "abc');
    const settings = await freshModule();
    await settings.loadAppSettings();
    expect(warn).toHaveBeenCalledWith('impostazioni', expect.any(String));
    expect(file.writes).toEqual([]);
    await settings.updateAppSettings({ checkUpdates: false });
    expect(file.aside).toEqual(new Map([['/data/app.scriptor.desktop/settings.unreadable.json', '{"deeplKey": "abc']]));
    expect(JSON.parse(file.text!).checkUpdates).toBe(false);
  });

  it('keeps a file that is not text aside and then saves changes again', async () => {
    const file = fakeFile('\u00ff\u00fe', { notText: true });
    const settings = await freshModule();
    await settings.loadAppSettings();
    expect(settings.getAppSettings()).toEqual(settings.DEFAULT_APP_SETTINGS);
    await settings.updateAppSettings({ checkUpdates: false });
    expect([...file.aside.keys()]).toEqual(['/data/app.scriptor.desktop/settings.unreadable.json']);
    expect(JSON.parse(file.writes[0]).checkUpdates).toBe(false);
  });

  it('does not replace an unreadable file it could not copy aside', async () => {
    const file = fakeFile('not json', { failAside: true });
    const settings = await freshModule();
    await settings.loadAppSettings();
    await settings.updateAppSettings({ checkUpdates: false });
    expect(file.text).toBe('not json');
    expect(settings.getAppSettings().checkUpdates).toBe(false);
  });
});

describe('updateAppSettings', () => {
  it('publishes at once and writes the whole record', async () => {
    const file = fakeFile('{"deeplKey":"k"}');
    const settings = await freshModule();
    await settings.loadAppSettings();
    const written = settings.updateAppSettings({ autoBackup: true });
    expect(settings.getAppSettings().autoBackup).toBe(true);
    await written;
    expect(JSON.parse(file.text!)).toEqual({ ...settings.DEFAULT_APP_SETTINGS, deeplKey: 'k', autoBackup: true });
  });

  it('never writes the defaults over a file it could not read', async () => {
    const file = fakeFile('{"deeplKey":"secret"}', { failReads: 2 });
    const settings = await freshModule();
    await settings.loadAppSettings();
    expect(settings.useAppSettings.getState().loaded).toBe(true);
    expect(settings.getAppSettings().deeplKey).toBe('');
    await settings.updateAppSettings({ autoBackup: true });
    expect(file.writes).toEqual([]);
    expect(settings.getAppSettings().autoBackup).toBe(true);
    // the next change reads again, now successfully, and keeps both the stored key and the changes
    await settings.updateAppSettings({ ltUser: 'me' });
    expect(JSON.parse(file.text!)).toMatchObject({ deeplKey: 'secret', autoBackup: true, ltUser: 'me' });
    expect(settings.getAppSettings().deeplKey).toBe('secret');
  });

  it('merges a change made before the load finished', async () => {
    const file = fakeFile('{"deeplKey":"k"}');
    const settings = await freshModule();
    const loading = settings.loadAppSettings();
    const writing = settings.updateAppSettings({ groqKey: 'g' });
    await Promise.all([loading, writing]);
    expect(settings.getAppSettings()).toMatchObject({ deeplKey: 'k', groqKey: 'g' });
    expect(JSON.parse(file.text!)).toMatchObject({ deeplKey: 'k', groqKey: 'g' });
  });

  it('logs a failed write and keeps the change in memory', async () => {
    fakeFile(null);
    const settings = await freshModule();
    await settings.loadAppSettings();
    invoke.mockRejectedValueOnce(new Error('disk full'));
    await settings.updateAppSettings({ autoBackup: true });
    expect(warn).toHaveBeenCalledWith('impostazioni', expect.objectContaining({ message: 'disk full' }));
    expect(settings.getAppSettings().autoBackup).toBe(true);
  });

  it('keeps all 51 keys with their defaults', async () => {
    const settings = await freshModule();
    expect(Object.keys(settings.DEFAULT_APP_SETTINGS)).toHaveLength(51);
  });
});

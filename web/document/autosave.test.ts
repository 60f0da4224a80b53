// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../shell/bridge', async () => (await import('./testing/fakeShell')).frameworkMock);

const shell = await import('./testing/fakeShell');
const { autosaveThesis, readAutosaveCopy, getAutosavePath } = await import('./autosave');
const { runAutoBackup } = await import('./backup');
const { createProject } = await import('./newProject');
const { DEFAULT_APP_SETTINGS, useAppSettings } = await import('./settings');
const { useAppStore } = await import('./store');
const { saveThesis } = await import('./thesisFile');

const PATH = '/home/anna/tesi.scriptor';
const titleIn = (text: string | undefined) => (text ? JSON.parse(text).meta.title : undefined);
const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

function openThesisAt(path: string | null) {
  useAppStore.getState().load(createProject({ title: 'v0' }), path);
  useAppStore.getState().updateMeta({ title: 'v1' });
}

beforeEach(() => {
  shell.reset();
  localStorage.clear();
});

afterEach(() => {
  useAppStore.getState().close();
});

describe('autosave', () => {
  it('writes the copy and the thesis file, then clears the changed mark', async () => {
    openThesisAt(PATH);
    await autosaveThesis(useAppStore.getState().project!);
    expect(titleIn(shell.files.get('autosave'))).toBe('v1');
    expect(titleIn(shell.files.get(PATH))).toBe('v1');
    expect(getAutosavePath()).toBe(PATH);
    expect(useAppStore.getState().dirty).toBe(false);
    expect((await readAutosaveCopy()).project?.meta.title).toBe('v1');
  });

  it('keeps a thesis without a file marked changed', async () => {
    openThesisAt(null);
    await autosaveThesis(useAppStore.getState().project!);
    expect(titleIn(shell.files.get('autosave'))).toBe('v1');
    expect(getAutosavePath()).toBeNull();
    expect(useAppStore.getState().dirty).toBe(true);
  });

  it('does not mark saved when the thesis changed during the write', async () => {
    openThesisAt(PATH);
    shell.hold('write_text_file');
    const running = autosaveThesis(useAppStore.getState().project!);
    await settle();
    useAppStore.getState().updateMeta({ title: 'v2' });
    shell.release('write_text_file');
    await running;
    expect(useAppStore.getState().dirty).toBe(true);
  });

  it('never puts an older copy over a newer explicit save', async () => {
    openThesisAt(PATH);
    shell.hold('autosave_write');
    const stale = autosaveThesis(useAppStore.getState().project!);
    await settle();
    useAppStore.getState().updateMeta({ title: 'v2' });
    expect(await saveThesis()).toBe(true);
    shell.release('autosave_write');
    await stale;
    expect(titleIn(shell.files.get(PATH))).toBe('v2');
    expect(shell.writes.filter((write) => write.path === PATH).map((write) => titleIn(write.contents))).toEqual(['v2']);
    expect(useAppStore.getState().dirty).toBe(false);
  });

  it('never puts an older copy over a newer autosave', async () => {
    openThesisAt(PATH);
    shell.hold('autosave_write');
    const stale = autosaveThesis(useAppStore.getState().project!);
    await settle();
    useAppStore.getState().updateMeta({ title: 'v2' });
    await autosaveThesis(useAppStore.getState().project!);
    shell.release('autosave_write');
    await stale;
    expect(titleIn(shell.files.get(PATH))).toBe('v2');
    expect(useAppStore.getState().dirty).toBe(false);
  });
});

describe('automatic backup', () => {
  const backupsWritten = () => shell.writes.filter((write) => write.path.includes('/Backup/'));
  let clock = 1_000_000;

  beforeEach(() => {
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: true, backupFolder: '/backups' }, loaded: true });
    clock += 100_000;
  });

  it('writes one copy per title into the thesis folder, at most one per 20 s', async () => {
    const project = createProject({ title: 'Tesi: il caso "Alfa"/Beta', author: 'Anna Rossi' });
    await runAutoBackup(project, null, clock);
    await runAutoBackup(project, null, clock + 5_000);
    await runAutoBackup(project, null, clock + 25_000);
    const folder = '/backups/Tesi- il caso -Alfa-Beta - Anna Rossi';
    expect(backupsWritten().map((write) => write.path)).toEqual([
      `${folder}/Backup/Tesi- il caso -Alfa-Beta.scriptor`,
      `${folder}/Backup/Tesi- il caso -Alfa-Beta.scriptor`,
    ]);
    expect(shell.files.has(`${folder}/Revisione/`)).toBe(true);
  });

  it('counts a failed attempt for the pause and warns', async () => {
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: true, backupFolder: '/unwritable' }, loaded: true });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const project = createProject({ title: 'Tesi' });
    await runAutoBackup(project, null, clock);
    expect(useAppStore.getState().toast).toMatchObject({ kind: 'warn' });
    expect(errors).toHaveBeenCalledWith('backup', expect.any(Error));
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: true, backupFolder: '/backups' }, loaded: true });
    await runAutoBackup(project, null, clock + 10_000);
    expect(backupsWritten()).toEqual([]);
    errors.mockRestore();
  });

  it('is off without a folder or with the setting off', async () => {
    const project = createProject({ title: 'Tesi' });
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: true, backupFolder: '' }, loaded: true });
    await runAutoBackup(project, null, clock);
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: false, backupFolder: '/backups' }, loaded: true });
    await runAutoBackup(project, null, clock + 50_000);
    expect(backupsWritten()).toEqual([]);
  });
});

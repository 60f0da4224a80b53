// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../shell/bridge', async () => (await import('./testing/fakeShell')).frameworkMock);

const shell = await import('./testing/fakeShell');
const { createEnvelope, isEncrypted } = await import('./envelope');
const { answerUnlock, useLock } = await import('./lock');
const { createProject } = await import('./newProject');
const { changeThesisPassword, protectThesis, renewRecoveryCode, unprotectThesis } = await import('./protection');
const { addRecent, listRecent } = await import('./recent');
const { useAppStore } = await import('./store');
const { openThesis, recoverAutosave, saveThesis } = await import('./thesisFile');
const { serializeProject } = await import('./thesisFormat');
const { DEFAULT_APP_SETTINGS, useAppSettings } = await import('./settings');
const { setCommitHook } = await import('./commitHook');
const { openBinaryFile, pickFolder, saveFile } = await import('./fileAccess');

const CODE = 'ABCDE-FGHJK-MNPQR-STVWX-YZ012-34567-89';
const store = () => useAppStore.getState();
const toast = () => store().toast;

/** Resolves once the unlock dialog asks (again); returns the error it shows. */
function nextUnlockPrompt(): Promise<string | undefined> {
  return new Promise((resolve) => {
    const check = () => {
      const request = useLock.getState().request;
      if (request?.kind === 'unlock' && !request.busy) {
        stop();
        resolve(request.error);
      }
    };
    const stop = useLock.subscribe(check);
    check();
  });
}

function thesisFile(title: string): string {
  return serializeProject(createProject({ title }));
}

beforeEach(() => {
  shell.reset();
  localStorage.clear();
  useAppStore.setState({ toast: null });
});

afterEach(() => store().close());

describe('open', () => {
  it('loads a file by path and puts it first in the recent list', async () => {
    shell.files.set('/t/old.scriptor', thesisFile('Vecchia'));
    shell.files.set('/t/new.scriptor', thesisFile('Nuova'));
    addRecent('/t/old.scriptor', 'Vecchia');
    await openThesis('/t/new.scriptor');
    expect(store().project?.meta.title).toBe('Nuova');
    expect(store().filePath).toBe('/t/new.scriptor');
    expect((await listRecent()).map((entry) => entry.path)).toEqual(['/t/new.scriptor', '/t/old.scriptor']);
  });

  it('reports a vanished recent file and drops it from the list', async () => {
    addRecent('/t/gone.scriptor', 'Sparita');
    await openThesis('/t/gone.scriptor');
    expect(toast()).toMatchObject({ kind: 'error', text: 'Impossibile aprire il file: No such file or directory (os error 2)' });
    expect(store().project).toBeNull();
    expect(JSON.parse(localStorage.getItem('scriptor.recent')!)).toEqual([]);
  });

  it.each([
    ['JSON that is no thesis', '{"format":"scriptor","chapters":{}}'],
    ['a bibliography', '@article{k, title = {Entropia}}'],
    ['plain text', 'Appunti per la tesi'],
    ['an empty file', ''],
    ['a picture, which is no UTF-8 text', '\uFFFDPNG\r\n'],
  ])('refuses %s with one plain message and keeps the open thesis', async (_kind, contents) => {
    shell.files.set('/t/a.scriptor', thesisFile('Aperta'));
    shell.files.set('/t/bad.scriptor', contents);
    await openThesis('/t/a.scriptor');
    await openThesis('/t/bad.scriptor');
    expect(toast()?.text).toBe('Impossibile aprire il file: Il file non è una tesi Scriptor valida.');
    expect(store().project?.meta.title).toBe('Aperta');
  });

  it('counts the text still pending in the editor as a change before opening another thesis', async () => {
    shell.files.set('/t/a.scriptor', thesisFile('Aperta'));
    shell.files.set('/t/b.scriptor', thesisFile('Altra'));
    await openThesis('/t/a.scriptor');
    setCommitHook(() => store().updateMeta({ subtitle: 'appena scritto' }));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    try {
      await openThesis('/t/b.scriptor');
      expect(confirm).toHaveBeenCalledWith('Ci sono modifiche non salvate. Aprire comunque un’altra tesi?');
      expect(store().project?.meta).toMatchObject({ title: 'Aperta', subtitle: 'appena scritto' });
    } finally {
      confirm.mockRestore();
      setCommitHook(null);
    }
  });

  it('asks again after a wrong password and opens with the right one', async () => {
    const { envelope } = await createEnvelope(thesisFile('Protetta'), 'giusta-123', CODE, 'la solita');
    shell.files.set('/t/p.scriptor', envelope);
    const opening = openThesis('/t/p.scriptor');
    expect(await nextUnlockPrompt()).toBeUndefined();
    expect(useLock.getState().request).toMatchObject({ hint: 'la solita' });
    answerUnlock({ value: 'sbagliata', mode: 'password' });
    expect(await nextUnlockPrompt()).toBe('Password non corretta.');
    answerUnlock({ value: CODE.toLowerCase(), mode: 'recovery' });
    await opening;
    expect(store().project?.meta.title).toBe('Protetta');
    expect(store().crypto?.hint).toBe('la solita');
    expect(useLock.getState().request).toBeNull();
    expect(toast()).toBeNull();
  });

  it.each([
    ['without a file counts as unsaved: it exists only in the autosave', null, true],
    ['of a thesis with a file takes that path and counts as saved', '/t/tesi.scriptor', false],
  ])('a recovered copy %s', async (_, path, dirty) => {
    shell.files.set('autosave', thesisFile('Ritrovata'));
    if (path) localStorage.setItem('scriptor.autosavePath', path);
    await recoverAutosave();
    expect(store().project?.meta.title).toBe('Ritrovata');
    expect([store().filePath, store().dirty]).toEqual([path, dirty]);
  });

  it('stops quietly when the unlock prompt is cancelled', async () => {
    const { envelope } = await createEnvelope(thesisFile('Protetta'), 'giusta-123', CODE);
    shell.files.set('autosave', envelope);
    const recovering = recoverAutosave();
    await nextUnlockPrompt();
    answerUnlock(null);
    await recovering;
    expect(store().project).toBeNull();
    expect(toast()).toBeNull();
  });
});

describe('a file cut off before its end', () => {
  const thesisOf = (title: string, updatedAt: number) => ({ ...createProject({ title, author: 'Anna Rossi' }), id: 'TESI000001', updatedAt });
  const cut = (text: string) => text.slice(0, Math.floor(text.length * 0.8));
  const cutFile = cut(serializeProject(thesisOf('Tagliata', 1)));
  const openedAsCopy = () => [store().project?.meta.title, store().filePath, store().dirty];

  it.each([
    // [case, autosave copy, backup, offers in order, what opens]
    ['no copy anywhere', null, null, [], [undefined, null, false]],
    ['an autosave copy of another thesis', { ...thesisOf('Altra', 9), id: 'ALTRA00001' }, null, [], [undefined, null, false]],
    ['its autosave copy', thesisOf('Dall’autosave', 9), null, ['copia automatica'], ['Dall’autosave', null, true]],
    ['its backup', null, thesisOf('Dal backup', 5), ['backup'], ['Dal backup', null, true]],
    ['both, the backup newer', thesisOf('Dall’autosave', 3), thesisOf('Dal backup', 5), ['backup', 'copia automatica'], ['Dal backup', null, true]],
  ] as const)('with %s says the file is incomplete and offers what there is', async (_, autosave, backup, offers, opened) => {
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: true, backupFolder: '/backups' }, loaded: true });
    shell.files.set('/t/tesi.scriptor', cutFile);
    if (autosave) shell.files.set('autosave', serializeProject(autosave));
    if (backup) {
      shell.files.set('/backups/Tagliata - Anna Rossi/.scriptor-thesis', 'TESI000001');
      shell.files.set('/backups/Tagliata - Anna Rossi/Backup/Tagliata.scriptor', serializeProject(backup));
    }
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    try {
      await openThesis('/t/tesi.scriptor');
      expect(toast()?.text).toMatch(/^Impossibile aprire il file: Il file della tesi è incompleto/);
      // Only the first offer is asked when the student takes it.
      expect(confirm.mock.calls.map(([text]) => String(text))).toEqual(
        offers.slice(0, 1).map((offer) => expect.stringMatching(new RegExp(`^Il file della tesi è incompleto.*\\n\\n.*${offer}`, 's'))),
      );
      expect(openedAsCopy()).toEqual(opened);
      expect(shell.files.get('/t/tesi.scriptor')).toBe(cutFile);
    } finally {
      confirm.mockRestore();
    }
  });

  it('offers the next copy when the first is declined, and a sealed file cut short is incomplete too', async () => {
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: true, backupFolder: '/backups' }, loaded: true });
    shell.files.set('autosave', serializeProject(thesisOf('Dall’autosave', 3)));
    shell.files.set('/backups/Tagliata - Anna Rossi/.scriptor-thesis', 'TESI000001');
    shell.files.set('/backups/Tagliata - Anna Rossi/Backup/Tagliata.scriptor', serializeProject(thesisOf('Dal backup', 5)));
    shell.files.set('/t/tesi.scriptor', cutFile);
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    try {
      await openThesis('/t/tesi.scriptor');
      expect(confirm).toHaveBeenCalledTimes(2);
      expect(store().project?.meta.title).toBe('Dall’autosave');
    } finally {
      confirm.mockRestore();
    }
    store().close();
    shell.files.set('/t/sigillata.scriptor', cut((await createEnvelope(serializeProject(thesisOf('Sigillata', 1)), 'segreta', CODE)).envelope));
    await openThesis('/t/sigillata.scriptor');
    expect(toast()?.text).toBe('Impossibile aprire il file: Il file della tesi è incompleto: si interrompe prima della fine.');
  });
});

describe('save', () => {
  it('saves as a new path, keeping the old one below it in the recent list', async () => {
    shell.files.set('/t/a.scriptor', thesisFile('Tesi'));
    await openThesis('/t/a.scriptor');
    store().updateMeta({ subtitle: 'nuovo' });
    shell.dialogAnswers.push('/t/b.scriptor');
    expect(await saveThesis(true)).toBe(true);
    expect(store().filePath).toBe('/t/b.scriptor');
    expect(store().dirty).toBe(false);
    expect(JSON.parse(shell.files.get('/t/b.scriptor')!).meta.subtitle).toBe('nuovo');
    expect((await listRecent()).map((entry) => entry.path)).toEqual(['/t/b.scriptor', '/t/a.scriptor']);
    expect(toast()).toMatchObject({ kind: 'ok', text: 'Tesi salvata' });
  });

  it('does not hand its path to another thesis opened while the file was written', async () => {
    store().load(createProject({ title: 'Prima' }), '/t/prima.scriptor');
    store().updateMeta({ subtitle: 'x' });
    shell.hold('write_text_file');
    const saving = saveThesis();
    await new Promise((resolve) => setTimeout(resolve, 20));
    store().load(createProject({ title: 'Seconda' }), null);
    shell.release('write_text_file');
    expect(await saving).toBe(true);
    expect(JSON.parse(shell.files.get('/t/prima.scriptor')!).meta.title).toBe('Prima');
    expect(store()).toMatchObject({ filePath: null, dirty: false });
    expect(store().project?.meta.title).toBe('Seconda');
    expect(localStorage.getItem('scriptor.recent')).toBeNull();
  });

  it('leaves path and recent list alone and the thesis changed when the write fails or the dialog is cancelled', async () => {
    // Counted as saved (an older autosave may have stood back for this write): after the
    // failure the file may hold neither, so the thesis is changed again.
    store().load(createProject({ title: 'Nuova' }), '/unwritable/t.scriptor');
    expect(store().dirty).toBe(false);
    expect(await saveThesis()).toBe(false);
    expect(toast()).toMatchObject({ kind: 'error', text: 'Salvataggio non riuscito: Permission denied (os error 13)' });
    expect(store().dirty).toBe(true);
    useAppStore.setState({ toast: null });
    expect(await saveThesis(true)).toBe(false);
    expect(toast()).toBeNull();
    expect(store().filePath).toBe('/unwritable/t.scriptor');
    expect(localStorage.getItem('scriptor.recent')).toBeNull();
  });
});

describe('protection', () => {
  it('is undone when the protected file could not be written', async () => {
    store().load(createProject({ title: 'Nuova' }), null);
    await expect(protectThesis('password-1', '')).rejects.toThrow('Salvataggio annullato: la protezione non è stata attivata.');
    expect(store().crypto).toBeNull();
  });

  it.each([
    ['change', () => changeThesisPassword('password-2'), 'Salvataggio annullato: la password non è stata cambiata.'],
    ['renew', () => renewRecoveryCode(), 'Salvataggio annullato: il codice di recupero non è stato rinnovato.'],
    ['remove', () => unprotectThesis(), 'Salvataggio annullato: la protezione non è stata tolta.'],
  ])('keeps the protection of the file on disk when a %s could not be written', async (_, step, message) => {
    store().load(createProject({ title: 'Segreta' }), '/t/s.scriptor');
    await protectThesis('password-1', '');
    const protection = store().crypto;
    store().setFilePath('/unwritable/s.scriptor');
    await expect(step()).rejects.toThrow(message);
    expect(store().crypto).toBe(protection);
  });

  it('seals the autosave and the backup copy at once, not at the next change', async () => {
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: true, backupFolder: '/backups' }, loaded: true });
    const backup = '/backups/Segreta/Backup/Segreta.scriptor';
    store().load(createProject({ title: 'Segreta' }), '/t/s.scriptor');
    store().updateMeta({ subtitle: 'in chiaro' });
    expect(await saveThesis()).toBe(true);
    shell.files.set('autosave', thesisFile('Segreta'));
    expect(isEncrypted(shell.files.get(backup)!)).toBe(false);
    // Within the backup pause of the save above.
    await protectThesis('password-1', '');
    expect([isEncrypted(shell.files.get('autosave')!), isEncrypted(shell.files.get(backup)!)]).toEqual([true, true]);
    await unprotectThesis();
    expect([isEncrypted(shell.files.get('autosave')!), isEncrypted(shell.files.get(backup)!)]).toEqual([false, false]);
    useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS }, loaded: true });
  });

  it('writes an envelope; a renewed recovery code replaces the old one', async () => {
    store().load(createProject({ title: 'Segreta' }), '/t/s.scriptor');
    const firstCode = await protectThesis('password-1', 'promemoria');
    const sealed = shell.files.get('/t/s.scriptor')!;
    expect(isEncrypted(sealed)).toBe(true);
    expect(JSON.parse(sealed).hint).toBe('promemoria');
    const secondCode = await renewRecoveryCode();
    store().close();

    for (const [code, error] of [
      [firstCode, 'Codice di recupero non corretto.'],
      [secondCode, undefined],
    ] as const) {
      const opening = openThesis('/t/s.scriptor');
      await nextUnlockPrompt();
      answerUnlock({ value: code, mode: 'recovery' });
      if (error) {
        expect(await nextUnlockPrompt()).toBe(error);
        answerUnlock(null);
      }
      await opening;
    }
    expect(store().project?.meta.title).toBe('Segreta');
  });
});

describe('file dialogs', () => {
  const dialogs = [
    ['an open dialog', () => openBinaryFile([]), (folder: string) => ({ defaultPath: folder })],
    ['a folder dialog', () => pickFolder(), (folder: string) => ({ defaultPath: folder, directory: true })],
    ['a save dialog', () => saveFile({ defaultName: 'tesi.docx', filters: [], data: '' }), (folder: string) => ({ defaultPath: `${folder}/tesi.docx` })],
  ] as const;

  it.each(dialogs)('%s starts in the folder of the open thesis', async (_dialog, show, expected) => {
    shell.files.set('/home/studente/Tesi/la-citta.scriptor', thesisFile('La città'));
    await openThesis('/home/studente/Tesi/la-citta.scriptor');
    await show();
    expect(shell.dialogs.at(-1)).toMatchObject(expected('/home/studente/Tesi'));
  });

  it.each(dialogs)('%s starts in the documents folder without a thesis file', async (_dialog, show, expected) => {
    await show();
    expect(shell.dialogs.at(-1)).toMatchObject(expected(shell.DOCUMENTS));
  });
});

// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../shell/bridge', async () => (await import('./testing/fakeShell')).frameworkMock);

const shell = await import('./testing/fakeShell');
const { replaceBackup, reviewFolderPath, saveToReviewFolder } = await import('./backup');
const { isEncrypted } = await import('./envelope');
const { createProject } = await import('./newProject');
const { DEFAULT_APP_SETTINGS, useAppSettings } = await import('./settings');
const { serializeProject } = await import('./thesisFormat');
const { base64ToBytes } = await import('./base64');

type CryptoState = import('./envelope').CryptoState;
type Project = import('./project').Project;

const FOLDER = '/backups/Tesi - Anna Rossi';
const thesis = (id: string) => ({ ...createProject({ title: 'Tesi', author: 'Anna Rossi' }), id });
const backupIn = (folder: string) => shell.files.get(`${folder}/Backup/Tesi.scriptor`);
const idIn = (text: string | undefined) => (text ? JSON.parse(text).id : undefined);

/** A protection whose wraps are labels: only the content key has to be real to seal. */
async function protection(label: string): Promise<CryptoState> {
  const cek = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
  const wrap = (kind: string) => ({ salt: `${label}-${kind}`, iv: 'iv', wrap: `${label}-${kind}` });
  return { cek, pw: wrap('pw'), rk: wrap('rk'), iter: 1000 };
}

function legacyEnvelope(state: CryptoState): string {
  return JSON.stringify({ scriptor: 'encrypted', v: 1, doc: { iv: '', data: '' }, pw: state.pw, rk: state.rk });
}

const mine = await protection('mine');
const other = await protection('other');

beforeEach(() => {
  shell.reset();
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: true, backupFolder: '/backups' }, loaded: true });
});

describe('backup folders of theses with the same title and author', () => {
  it('gives the second thesis a folder of its own and each keeps its own backup', async () => {
    const first = thesis('AAAAAA1111');
    const second = thesis('BBBBBB2222');
    await replaceBackup(first, null);
    await replaceBackup(second, null);
    await replaceBackup(first, null);
    expect(idIn(backupIn(FOLDER))).toBe('AAAAAA1111');
    expect(idIn(backupIn(`${FOLDER} (BBBBBB)`))).toBe('BBBBBB2222');
    expect(shell.files.get(`${FOLDER}/.scriptor-thesis`)).toBe('AAAAAA1111');
    expect(shell.files.get(`${FOLDER} (BBBBBB)/.scriptor-thesis`)).toBe('BBBBBB2222');
    expect(shell.writes.filter((write) => write.path.endsWith('/Tesi.scriptor')).map((write) => write.path)).toEqual([
      `${FOLDER}/Backup/Tesi.scriptor`,
      `${FOLDER} (BBBBBB)/Backup/Tesi.scriptor`,
      `${FOLDER}/Backup/Tesi.scriptor`,
    ]);

    expect(await saveToReviewFolder(second, 'Capitolo 1.pdf', 'pdf')).toBe(`${FOLDER} (BBBBBB)/Revisione/Capitolo 1.pdf`);
    expect(await reviewFolderPath(first)).toBe(`${FOLDER}/Revisione`);
  });

  it('takes the whole id when the short one is held too, and a review file claims the folder first', async () => {
    await replaceBackup(thesis('AAAAAA1111'), null);
    await replaceBackup(thesis('BBBBBB2222'), null);
    const sameStart = thesis('BBBBBB3333');
    expect(await reviewFolderPath(sameStart)).toBe(`${FOLDER} (BBBBBB3333)/Revisione`);
    await saveToReviewFolder(sameStart, 'Indice.pdf', 'pdf');
    expect(shell.files.get(`${FOLDER} (BBBBBB3333)/.scriptor-thesis`)).toBe('BBBBBB3333');
    await replaceBackup(sameStart, null);
    expect(idIn(backupIn(`${FOLDER} (BBBBBB3333)`))).toBe('BBBBBB3333');
  });

  it.each<[string, () => string, CryptoState | null, boolean]>([
    ['a plain backup of this thesis', () => serializeProject(thesis('AAAAAA1111')), null, true],
    ['a plain backup of another thesis', () => serializeProject(thesis('OTHER01234')), null, false],
    ['a sealed backup of this thesis', () => legacyEnvelope(mine), mine, true],
    ['a sealed backup of another thesis', () => legacyEnvelope(other), mine, false],
    ['a sealed backup while this thesis is not protected', () => legacyEnvelope(other), null, false],
    ['a backup that cannot be read as a thesis', () => 'not a thesis', null, false],
  ])('a folder from before owner files holding %s: plain name kept %s', async (_, legacy, state, kept) => {
    const before = legacy();
    shell.files.set(`${FOLDER}/Backup/Tesi.scriptor`, before);
    await replaceBackup(thesis('AAAAAA1111'), state);
    const used = kept ? FOLDER : `${FOLDER} (AAAAAA)`;
    expect(shell.files.get(`${used}/.scriptor-thesis`)).toBe('AAAAAA1111');
    expect(isEncrypted(backupIn(used)!)).toBe(state !== null);
    if (!kept) expect(backupIn(FOLDER)).toBe(before);
  });

  it('claims an existing folder that holds no backup', async () => {
    shell.files.set(`${FOLDER}/Revisione/`, '');
    await replaceBackup(thesis('AAAAAA1111'), null);
    expect(idIn(backupIn(FOLDER))).toBe('AAAAAA1111');
  });
});

describe('the backup copy', () => {
  /** A thesis with a large image and text beyond ASCII, so both a long piece and the encoding show. */
  const withImage = (): Project => ({
    ...thesis('AAAAAA1111'),
    images: [
      {
        ...{ id: 'img', addedAt: 0, name: 'città 😀.jpg', width: 1, height: 1 },
        ...{ license: '', author: '', sourceUrl: '', licenseUrl: '', licenseVerified: false },
        src: `data:image/jpeg;base64,${'QUJD'.repeat(100_000)}`,
      },
    ],
  });

  async function opened(text: string, state: CryptoState): Promise<string> {
    const { doc } = JSON.parse(text) as { doc: { iv: string; data: string } };
    const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: base64ToBytes(doc.iv) }, state.cek, base64ToBytes(doc.data));
    return new TextDecoder().decode(plain);
  }

  it.each<[string, CryptoState | null]>([
    ['plain', null],
    ['protected', mine],
  ])('of a %s thesis goes to the shell as text and holds the thesis file byte for byte', async (_, state) => {
    const project = withImage();
    await replaceBackup(project, state);
    expect(shell.commands).toContain('write_text_file');
    expect(shell.commands).not.toContain('write_binary_file');
    const [write] = shell.writes.filter((w) => w.path === `${FOLDER}/Backup/Tesi.scriptor`);
    expect(isEncrypted(write.contents)).toBe(state !== null);
    const text = state ? await opened(write.contents, state) : write.contents;
    expect(text === serializeProject(project)).toBe(true);
  });
});

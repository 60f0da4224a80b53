// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

const opened: string[] = [];
vi.mock('../../../shell/bridge', async () => {
  const { frameworkMock } = await import('../../../document/testing/fakeShell');
  return { ...frameworkMock, openUrl: async (url: string) => void opened.push(url) };
});
// The Word writer is the real one; a chapter titled "Guasto" stands for a copy that cannot be made.
vi.mock('../reviewCopy', async (original) => {
  const real = await original<typeof import('../reviewCopy')>();
  return {
    ...real,
    reviewDocx: async (...args: Parameters<typeof real.reviewDocx>) => {
      if (args[1].title === 'Guasto') throw new Error('disco pieno');
      return real.reviewDocx(...args);
    },
  };
});

const shell = await import('../../../document/testing/fakeShell');
const { addStoreSlice, useAppStore } = await import('../../../document/store');
const { createProject, newChapter } = await import('../../../document/newProject');
const { DEFAULT_APP_SETTINGS, useAppSettings } = await import('../../../document/settings');
const { createReviewSlice } = await import('./reviewSlice');
const { approveChapter, noteUnreviewedEdit, resetUnreviewedEdits, setReviewRequired, unlockChapter } = await import('./reviewSteps');
const { sendChapters } = await import('./sendChapters');
const { chapterHash } = await import('../review');

addStoreSlice(createReviewSlice);
const store = () => useAppStore.getState();
const THESIS_FILE = '/tesi/Tesi X.scriptor';
const chapterOf = (id: string) => store().project!.chapters.find((c) => c.id === id)!;
const savedThesis = () => JSON.parse(shell.files.get(THESIS_FILE) ?? '{}');

function open(titles: string[], backupFolder = ''): string[] {
  const project = createProject({ title: 'Tesi X', author: 'Rossi', supervisor: 'Bianchi', supervisorEmail: 'bianchi@uni.it' });
  project.chapters = titles.map((title) => newChapter(title, true, { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: `Testo di ${title}` }] }] }));
  store().load(project, THESIS_FILE);
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, autoBackup: false, backupFolder }, loaded: true });
  return project.chapters.map((c) => c.id);
}

async function sentChapter(title = 'Metodo'): Promise<{ id: string; code: string }> {
  const [id] = open([title], '/backup');
  await sendChapters([id]);
  return { id, code: chapterOf(id).approval!.code };
}

beforeEach(() => {
  shell.reset();
  opened.length = 0;
  resetUnreviewedEdits();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('sending chapters to the supervisor', () => {
  it('writes each copy into the review folder, records every approval in one logged step and opens the mail', async () => {
    const ids = open(['Introduzione', 'Metodo'], '/backup');
    const result = await sendChapters([ids[1], 'sparito', ids[0]]);
    const folder = '/backup/Tesi X - Rossi/Revisione';
    expect(result).toEqual({ saved: 'review-folder', folder, sent: 2 });
    expect([...shell.files.keys()].filter((p) => p.endsWith('.docx'))).toEqual([
      `${folder}/Rossi - Tesi X - Capitolo 02 Metodo.docx`,
      `${folder}/Rossi - Tesi X - Capitolo 01 Introduzione.docx`,
    ]);
    const codes = ids.map((id) => chapterOf(id).approval!.code);
    expect(store().project!.reviewLog).toEqual([{ at: expect.any(Number), kind: 'sent', detail: `Metodo (${codes[1]}); Introduzione (${codes[0]})` }]);
    for (const id of ids) expect(chapterOf(id).approval).toMatchObject({ status: 'sent', hash: await chapterHash(chapterOf(id)) });
    expect(savedThesis().reviewLog).toHaveLength(1);
    expect(store().dirty).toBe(false);
    expect(opened).toHaveLength(1);
    expect(decodeURIComponent(opened[0])).toContain(`I file sono nella cartella condivisa: ${folder}`);
    expect(opened[0].startsWith('mailto:bianchi@uni.it?subject=')).toBe(true);
  });

  it('offers one save dialog per chapter without a backup folder; a cancelled one skips only its chapter', async () => {
    const ids = open(['Introduzione', 'Metodo', 'Risultati']);
    shell.dialogAnswers.push('/scelti/uno.docx', null, '/scelti/tre.docx', THESIS_FILE);
    const result = await sendChapters(ids);
    expect(result).toEqual({ saved: null, folder: null, sent: 2 });
    expect([...shell.files.keys()].filter((p) => p.endsWith('.docx'))).toEqual(['/scelti/uno.docx', '/scelti/tre.docx']);
    expect(ids.map((id) => chapterOf(id).approval?.status)).toEqual(['sent', undefined, 'sent']);
    expect(decodeURIComponent(opened[0])).toContain('I file sono allegati a questa e-mail');
  });

  it('opens no mail and logs nothing when every dialog was cancelled', async () => {
    const ids = open(['Introduzione', 'Metodo']);
    shell.dialogAnswers.push(null, null);
    expect(await sendChapters(ids)).toEqual({ saved: null, folder: null, sent: 0 });
    expect(store().project!.reviewLog).toEqual([]);
    expect(opened).toEqual([]);
  });

  it('keeps, logs and saves the chapters written before one that fails, then reports the failure', async () => {
    const ids = open(['Introduzione', 'Guasto', 'Risultati'], '/backup');
    await expect(sendChapters(ids)).rejects.toThrow('disco pieno');
    expect(ids.map((id) => chapterOf(id).approval?.status)).toEqual(['sent', undefined, undefined]);
    expect(store().project!.reviewLog!.map((entry) => entry.kind)).toEqual(['sent']);
    expect(savedThesis().chapters[0].approval.status).toBe('sent');
    expect(opened).toEqual([]);
  });
});

describe('recording an approval', () => {
  it('locks the chapter for a code typed in any form, logs it and saves', async () => {
    const { id, code } = await sentChapter();
    const typed = code.toLowerCase().replace(/-/g, ' ');
    expect(await approveChapter(id, typed, '  Prof. Bianchi ')).toBeNull();
    expect(chapterOf(id).approval).toMatchObject({ status: 'approved', code, approvedBy: 'Prof. Bianchi', approvedAt: expect.any(Number) });
    expect(store().project!.reviewLog!.at(-1)).toMatchObject({ kind: 'approved', detail: 'Metodo — Prof. Bianchi' });
    expect(savedThesis().chapters[0].approval.status).toBe('approved');
  });

  it.each([
    ['a wrong code', (_id: string) => {}, 'XXX-XXX-XXX', 'Codice di approvazione non corretto.'],
    ['a title changed after sending', (id: string) => store().updateChapter(id, { title: 'Metodo rivisto' }), null, 'Il capitolo è stato modificato dopo l’invio: invialo di nuovo al relatore.'],
    ['a chapter never sent', (id: string) => store().updateChapter(id, { approval: undefined }), null, 'Capitolo non inviato per la revisione.'],
  ])('refuses %s and changes nothing', async (_case, change, wrongCode, message) => {
    const { id, code } = await sentChapter();
    change(id);
    const before = store().project;
    expect(await approveChapter(id, wrongCode ?? code, 'Bianchi')).toBe(message);
    expect(store().project).toBe(before);
  });
});

describe('a thesis frozen for the print shop', () => {
  it('refuses sending, approving, unlocking and the review switch before anything is written', async () => {
    const { id, code } = await sentChapter();
    store().freeze({ at: 1, salt: 's', pinHash: 'h' });
    const before = store().project;
    const writes = shell.writes.length;
    expect(await sendChapters([id])).toEqual({ saved: null, folder: null, sent: 0 });
    expect(await approveChapter(id, code, 'Bianchi')).toBe('La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.');
    await unlockChapter(id);
    await setReviewRequired(true);
    expect(store().project).toBe(before);
    expect(shell.writes.length).toBe(writes);
    expect(opened).toHaveLength(1);
    expect(store().toast?.text).toBe('La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.');
  });
});

describe('unlocking and the review switch', () => {
  it('unlocking removes the approval and logs it; switching logs each change and saves', async () => {
    const { id, code } = await sentChapter();
    await approveChapter(id, code, 'Bianchi');
    await unlockChapter(id);
    expect(chapterOf(id).approval).toBeUndefined();
    await setReviewRequired(true);
    await setReviewRequired(false);
    expect(store().project!.meta.reviewRequired).toBe(false);
    expect(store().project!.reviewLog!.map((entry) => [entry.kind, entry.detail])).toEqual([
      ['sent', `Metodo (${code})`], ['approved', 'Metodo — Bianchi'], ['unfrozen', 'Metodo'], ['enabled', ''], ['disabled', ''],
    ]);
    expect(savedThesis().meta.reviewRequired).toBe(false);
  });

  it('logs the first edit of each chapter once a used review is switched off, again after switching', async () => {
    const ids = open(['Introduzione', 'Metodo']);
    noteUnreviewedEdit(ids[0]);
    expect(store().project!.reviewLog).toEqual([]);
    await setReviewRequired(true);
    noteUnreviewedEdit(ids[0]);
    await setReviewRequired(false);
    for (const id of [ids[0], ids[0], ids[1], ids[0]]) noteUnreviewedEdit(id);
    await setReviewRequired(true);
    await setReviewRequired(false);
    noteUnreviewedEdit(ids[0]);
    expect(store().project!.reviewLog!.map((entry) => `${entry.kind} ${entry.detail}`.trim())).toEqual([
      'enabled', 'disabled', 'edited-unreviewed Introduzione', 'edited-unreviewed Metodo', 'enabled', 'disabled', 'edited-unreviewed Introduzione',
    ]);
  });
});

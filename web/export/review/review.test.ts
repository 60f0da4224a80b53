import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import JSZip from 'jszip';
import { createProject, newChapter } from '../../document/newProject';
import { readProject } from '../../document/normalizeProject';
import type { Chapter, DocNode, Project } from '../../document/project';
import { parseProject, serializeProject } from '../../document/thesisFormat';
import {
  approvalCode, chapterHash, isTampered, reviewFileName, reviewMailUrl, sameApprovalCode, typographyProblems,
} from './review';
import { reviewCopyProject, reviewDocx } from './reviewCopy';

const body = (text: string): DocNode => ({ type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'p000000001' }, content: [{ type: 'text', text }] }] });

function thesis(meta: Partial<Project['meta']> = {}, titles = ['Introduzione', 'Stato dell’arte', 'Metodo']): Project {
  const project = createProject({ title: 'Tesi X', author: 'Rossi', ...meta });
  project.chapters = titles.map((title) => newChapter(title, title !== 'Premessa', body(`Testo di ${title}.`)));
  return project;
}

const approved = async (chapter: Chapter): Promise<Chapter> => ({
  ...chapter,
  approval: { status: 'approved', hash: await chapterHash(chapter), code: 'AAA-BBB-CCC', sentAt: 1, approvedBy: 'Bianchi', approvedAt: 2 },
});

describe('approval codes', () => {
  it('are three groups of three symbols that cannot be misread', () => {
    const codes = Array.from({ length: 200 }, approvalCode);
    for (const code of codes) expect(code).toMatch(/^[A-HJ-NP-Z2-9]{3}-[A-HJ-NP-Z2-9]{3}-[A-HJ-NP-Z2-9]{3}$/);
    expect(new Set(codes).size).toBe(codes.length);
  });

  it.each([
    ['the code as written', 'ABC-DEF-GHJ', true],
    ['lower case with spaces', 'abc def ghj', true],
    ['without dashes', 'ABCDEFGHJ', true],
    ['full-width forms from an input method', 'ＡＢＣ－ＤＥＦ－ＧＨＪ', true],
    ['full-width lower case without dashes', 'ａｂｃｄｅｆｇｈｊ', true],
    ['one symbol off', 'ABC-DEF-GHK', false],
    ['a prefix', 'ABC-DEF', false],
    ['nothing but dashes', '---', false],
  ])('%s: %s', (_case, typed, same) => {
    expect(sameApprovalCode(typed, 'ABC-DEF-GHJ')).toBe(same);
  });
});

describe('chapter fingerprints', () => {
  it('survive saving and reopening the thesis, and change with the title or the text', async () => {
    const project = thesis();
    const chapter = project.chapters[2];
    const reopened = readProject(parseProject(serializeProject(project))).project.chapters[2];
    expect(await chapterHash(reopened)).toBe(await chapterHash(chapter));
    expect(await chapterHash({ ...chapter, content: { content: chapter.content.content, type: 'doc' } })).toBe(await chapterHash(chapter));
    expect(await chapterHash(chapter)).toMatch(/^[0-9a-f]{64}$/);

    const locked = await approved(chapter);
    expect(await isTampered(locked)).toBe(false);
    expect(await isTampered({ ...locked, title: 'Metodo e dati' })).toBe(true);
    expect(await isTampered({ ...locked, content: body('Testo cambiato.') })).toBe(true);
    // Only an approval can be tampered with.
    expect(await isTampered({ ...chapter, title: 'Metodo e dati' })).toBe(false);
  });

  it('list what keeps a thesis that requires review from the print shop, in chapter order', async () => {
    const project = thesis({ reviewRequired: true });
    const [first, second, third] = project.chapters;
    project.chapters = [{ ...(await approved(first)), title: 'Introduzione rivista' }, await approved(second), { ...third, approval: { status: 'sent', hash: '', code: 'X', sentAt: 1 } }];
    expect(await typographyProblems(project)).toEqual([
      { chapterId: first.id, title: 'Introduzione rivista', reason: 'modified' },
      { chapterId: third.id, title: 'Metodo', reason: 'not-approved' },
    ]);
    expect(await typographyProblems({ ...project, meta: { ...project.meta, reviewRequired: false } })).toEqual([]);
  });
});

describe('review file names', () => {
  const utf8 = (text: string) => new TextEncoder().encode(text).length;

  it.each([
    ['a numbered chapter', {}, 2, 'Rossi - Tesi X - Capitolo 03 Metodo.docx'],
    ['no author', { author: '' }, 2, 'Tesi X - Capitolo 03 Metodo.docx'],
    ['no title', { title: '' }, 0, 'Rossi - Tesi - Capitolo 01 Introduzione.docx'],
    ['characters no file name may hold', { title: 'Tesi: A/B <C>?' }, 1, 'Rossi - Tesi- A-B -C- - Capitolo 02 Stato dell’arte.docx'],
  ])('%s', (_case, meta, index, name) => {
    const project = thesis(meta);
    expect(reviewFileName(project, project.chapters[index], 'docx')).toBe(name);
  });

  it('names an unnumbered chapter by its title alone', () => {
    const project = thesis({}, ['Premessa', 'Metodo']);
    expect(reviewFileName(project, project.chapters[0], 'docx')).toBe('Rossi - Tesi X - Premessa.docx');
    expect(reviewFileName(project, project.chapters[1], 'docx')).toBe('Rossi - Tesi X - Capitolo 01 Metodo.docx');
  });

  it.each([
    ['Latin', 'Una tesi dal titolo molto lungo '.repeat(12)],
    ['Chinese, three bytes a character', '关于城市交通与空气质量的长期研究'.repeat(8)],
    ['pictographs outside the basic plane', '📚'.repeat(120)],
  ])('cuts a long %s title by whole characters within 180 characters and a file name’s bytes', (_case, title) => {
    const project = thesis({ title });
    const name = reviewFileName(project, project.chapters[2], 'docx');
    expect(name.endsWith('.docx')).toBe(true);
    expect([...name].length).toBeLessThanOrEqual(180);
    expect(utf8(name)).toBeLessThanOrEqual(240);
    expect(name).not.toMatch(/[\uD800-\uDFFF](?![\uDC00-\uDFFF])|\s\.docx$/u);
  });
});

describe('the review mail', () => {
  const query = (url: string) => new URL(url).searchParams;

  it('keeps whatever is typed as the address inside the address', () => {
    const project = thesis({ supervisorEmail: ' prof@uni.it?bcc=spia@x.it&subject=X#frag %41 ', supervisor: 'Bianchi' });
    const url = reviewMailUrl(project, [{ title: 'Metodo', code: 'ABC-DEF-GHJ' }], null);
    const address = url.slice('mailto:'.length, url.indexOf('?'));
    expect(address).toBe('prof@uni.it%3Fbcc%3Dspia@x.it%26subject%3DX%23frag%20%2541');
    expect(decodeURIComponent(address)).toBe('prof@uni.it?bcc=spia@x.it&subject=X#frag %41');
    expect([...query(url).keys()]).toEqual(['subject', 'body']);
    expect(query(url).get('subject')).toBe('Revisione tesi: Tesi X');
  });

  it('lists each chapter with its code and says where the files are', () => {
    const project = thesis({ supervisorEmail: 'prof@uni.it', title: 'Città & porti #2' });
    const items = [{ title: 'Metodo', code: 'ABC-DEF-GHJ' }, { title: 'Dati', code: 'KLM-NPQ-RST' }];
    const lines = (folder: string | null) => query(reviewMailUrl(project, items, folder)).get('body')!.split('\r\n');
    expect(lines(null)).toEqual([
      'Gentile Professore/Professoressa,',
      '',
      'le invio per la revisione i seguenti capitoli della mia tesi «Città & porti #2»:',
      '• Metodo — codice di approvazione: ABC-DEF-GHJ',
      '• Dati — codice di approvazione: KLM-NPQ-RST',
      '',
      'I file sono allegati a questa e-mail (aggiungili prima di inviare).',
      '',
      'Per approvare un capitolo, mi comunichi il relativo codice di approvazione. Per chiedere modifiche, mi rimandi il file con le correzioni.',
      '',
      'Grazie,',
      'Rossi',
    ]);
    expect(lines('/backup/Tesi/Revisione')[6]).toBe('I file sono nella cartella condivisa: /backup/Tesi/Revisione');
    expect(query(reviewMailUrl(project, items, null)).get('subject')).toBe('Revisione tesi: Città & porti #2');
  });
});

describe('the review copy', () => {
  const work = mkdtempSync(path.join(tmpdir(), 'review-'));
  afterAll(() => rmSync(work, { recursive: true, force: true }));

  it('holds the chapter alone, unapproved, then the approval page with the code', async () => {
    const project = thesis({ includeToc: true, reviewRequired: true });
    project.chapters[2] = await approved(project.chapters[2]);
    const copy = reviewCopyProject(project, project.chapters[2], 'K7M-2QX-9FD');
    expect(copy.meta).toMatchObject({ includeToc: false, reviewRequired: false, docLang: 'it' });
    expect(copy.chapters.map((c) => c.id)).toEqual([project.chapters[2].id, 'review-approval']);
    expect(copy.chapters[0].approval).toBeUndefined();
    const page = copy.chapters[1].content.content!;
    expect(page).toHaveLength(8);
    expect(page.every((block) => /^r[0-9a-z]{6}$/.test(String(block.attrs?.id)))).toBe(true);
    expect(page[1].content![0]).toEqual({ type: 'text', text: 'Codice di approvazione: K7M-2QX-9FD', marks: [{ type: 'bold' }] });
    expect(page[0].content![0].text).toBe('Questo file è una bozza per la revisione del capitolo «Capitolo 3 — Metodo» della tesi di Rossi.');
    expect(page[7].content![0].text).toBe(`Data: ${'_'.repeat(18)}    Firma: ${'_'.repeat(24)}`);
  });

  it('opens in LibreOffice with the chapter text and the code', async () => {
    const project = thesis({ author: '' });
    const bytes = await reviewDocx(project, project.chapters[2], 'K7M-2QX-9FD');
    const documentXml = await (await JSZip.loadAsync(bytes)).file('word/document.xml')!.async('string');
    expect(documentXml).not.toContain('Testo di Introduzione.');
    const file = path.join(work, 'copia.docx');
    writeFileSync(file, bytes);
    const run = spawnSync('soffice', [
      '--headless', '--norestore', `-env:UserInstallation=file://${path.join(work, 'profile')}`, '--convert-to', 'txt:Text', '--outdir', work, file,
    ], { encoding: 'utf8', timeout: 120_000 });
    expect(run.stderr).not.toContain('Error:');
    const textFile = path.join(work, 'copia.txt');
    expect(existsSync(textFile)).toBe(true);
    const text = readFileSync(textFile, 'utf8');
    expect(text).toContain('Testo di Metodo.');
    expect(text).toContain('Codice di approvazione: K7M-2QX-9FD');
    expect(text).toContain('della tesi di —.');
    expect(text).toContain('Approvazione del relatore');
  }, 150_000);
});

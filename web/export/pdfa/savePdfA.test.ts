import { beforeEach, describe, expect, it, vi } from 'vitest';
import { bytesToBase64 } from '../../document/base64';
import { createProject } from '../../document/newProject';
import type { Project } from '../../document/project';
import { pdfaFileName, pdfaInfo } from './pdfaInfo';
import { convertSavedPdfToPdfA, NOT_A_PDF, printPdfA } from './savePdfA';
import { activeContentPdf } from './testing/activeContentPdf';

const shell = vi.hoisted(() => ({
  desktop: true,
  printAnswer: (): Promise<unknown> => Promise.reject(new Error('unsupported')),
  files: new Map<string, string>(),
  dialogs: [] as Array<string | null>,
  printed: [] as unknown[],
}));

vi.mock('../../shell/platform', () => ({ isDesktopApp: () => shell.desktop }));
vi.mock('../../shell/bridge', () => ({
  invoke: async (command: string, args: Record<string, unknown>) => {
    if (command === 'print_to_pdf') {
      shell.printed.push(args);
      return shell.printAnswer();
    }
    if (command === 'read_binary_file') return shell.files.get(String(args.path));
    if (command === 'write_binary_file') return void shell.files.set(String(args.path), String(args.base64));
    throw new Error(`unexpected command ${command}`);
  },
  dialogOpen: async () => shell.dialogs.shift() ?? null,
  dialogSave: async () => shell.dialogs.shift() ?? null,
  resolveDirectory: async () => '/home/studente/Documenti',
}));

function thesis(patch: Partial<Project['meta']> = {}, paper: Project['layout']['paper'] = 'B5'): Project {
  const project = createProject({ title: 'La città', author: 'Anna Rossi', ...patch });
  return { ...project, layout: { ...project.layout, paper } };
}

beforeEach(() => {
  shell.desktop = true;
  shell.printAnswer = () => Promise.reject(new Error('unsupported'));
  shell.files.clear();
  shell.dialogs.length = 0;
  shell.printed.length = 0;
});

describe('pdfaInfo and pdfaFileName', () => {
  it('take the title, author and degree of the language version', () => {
    const project = thesis({
      thesisType: 'Tesi di laurea magistrale',
      degree: 'Lettere moderne',
      university: '',
      languages: { primary: 'it', secondary: ['en'] },
    });
    project.metaTranslations = { en: { title: { text: 'The city', hash: '', manual: true }, thesisType: { text: "Master's thesis", hash: '', manual: true } } };
    expect(pdfaInfo(project, 'en')).toEqual({
      title: 'The city',
      author: 'Anna Rossi',
      subject: "Master's thesis · Lettere moderne",
      lang: 'en',
      creator: 'Scriptor 0.13.1',
    });
    expect(pdfaFileName(project, 'en')).toBe('La città - English (PDF-A).pdf');
    expect(pdfaFileName(project, 'it')).toBe('La città - Italiano (PDF-A).pdf');
  });

  it.each([
    ['one language', { title: 'La città' }, 'La città (PDF-A).pdf', 'La città'],
    ['no title', { title: '  ' }, 'Tesi (PDF-A).pdf', 'Tesi'],
    ['a title ending in ".pdf"', { title: 'Note.pdf' }, 'Note.pdf (PDF-A).pdf', 'Note.pdf'],
  ])('with %s', (_, meta, fileName, title) => {
    const project = thesis(meta);
    expect(pdfaFileName(project, 'it')).toBe(fileName);
    expect(pdfaInfo(project, 'it').title).toBe(title);
  });
});

describe('printPdfA', () => {
  it('asks for the page at the thesis paper size and falls back when the shell cannot print into a PDF', async () => {
    for (const error of ['unsupported', 'print timeout']) {
      shell.printAnswer = () => Promise.reject(new Error(error));
      expect(await printPdfA(thesis(), 'it')).toBe('fallback');
    }
    expect(shell.printed).toEqual([
      { widthPt: 498.9, heightPt: 708.66 },
      { widthPt: 498.9, heightPt: 708.66 },
    ]);
    shell.desktop = false;
    expect(await printPdfA(thesis(), 'it')).toBe('fallback');
    expect(shell.printed).toHaveLength(2);
  });

  it('passes on any other failure', async () => {
    shell.printAnswer = () => Promise.reject(new Error('disco pieno'));
    await expect(printPdfA(thesis(), 'it')).rejects.toThrow('disco pieno');
  });

  it('converts and saves a PDF the shell printed', async () => {
    const pdf = await activeContentPdf();
    shell.printAnswer = async () => bytesToBase64(pdf);
    shell.dialogs.push('/tesi/La città (PDF-A).pdf', null);
    expect(await printPdfA(thesis({}, 'Letter'), 'it')).toBe('saved');
    expect(atob(shell.files.get('/tesi/La città (PDF-A).pdf')!)).toContain('pdfaid:part');
    expect(await printPdfA(thesis({}, 'Letter'), 'it')).toBe('cancelled');
    expect(shell.printed.at(-1)).toEqual({ widthPt: 612, heightPt: 792 });
  });
});

describe('convertSavedPdfToPdfA', () => {
  it('saves the chosen PDF as PDF/A, and nothing when a dialog is cancelled', async () => {
    shell.files.set('/tmp/stampa.pdf', bytesToBase64(await activeContentPdf()));
    expect(await convertSavedPdfToPdfA(thesis(), 'it')).toBe('cancelled');
    shell.dialogs.push('/tmp/stampa.pdf', null);
    expect(await convertSavedPdfToPdfA(thesis(), 'it')).toBe('cancelled');
    shell.dialogs.push('/tmp/stampa.pdf', '/tesi/a.pdf');
    expect(await convertSavedPdfToPdfA(thesis(), 'it')).toBe('saved');
    expect([...shell.files.keys()]).toEqual(['/tmp/stampa.pdf', '/tesi/a.pdf']);
  });

  it.each([
    ['not a PDF', new TextEncoder().encode('<html>%PDF-1.7</html>'), NOT_A_PDF],
    ['empty', new Uint8Array(), NOT_A_PDF],
    ['a PDF that does not parse', new TextEncoder().encode('%PDF-1.7\n'), /./],
  ])('refuses a file that is %s and saves nothing', async (_, bytes, message) => {
    shell.files.set('/tmp/x.pdf', bytesToBase64(bytes));
    shell.dialogs.push('/tmp/x.pdf', '/tesi/a.pdf');
    await expect(convertSavedPdfToPdfA(thesis(), 'it')).rejects.toThrow(message);
    expect([...shell.files.keys()]).toEqual(['/tmp/x.pdf']);
    expect(shell.dialogs).toEqual(['/tesi/a.pdf']);
  });
});

// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../document/newProject';
import type { Project } from '../document/project';
import { useAppStore } from '../document/store';
import { dialogAnswers, reset, writes } from '../document/testing/fakeShell';
import '../app/wiring';
import { ExportDialog } from './ExportDialog';
import { figuresToCheck } from './figureLicenses';
import type { LanguageSelectProps } from './LanguageSelect';
import type { PrintPreviewDialogProps } from './PrintPreviewDialog';

vi.mock('../shell/bridge', async () => (await import('../document/testing/fakeShell')).frameworkMock);
// Stand-ins for the language chooser and the paginated preview, which have tests of their own.
const { previews } = vi.hoisted(() => ({ previews: [] as PrintPreviewDialogProps[] }));
vi.mock('./LanguageSelect', () => ({
  LanguageSelect: ({ project, value, onChange, allowAll }: LanguageSelectProps) => {
    const { primary, secondary } = project.meta.languages;
    if (secondary.length === 0) return null;
    return (
      <select aria-label="Lingua" value={value} onChange={(event) => onChange(event.target.value)}>
        {[primary, ...secondary, ...(allowAll ? ['all'] : [])].map((code) => <option key={code} value={code}>{code}</option>)}
      </select>
    );
  },
}));
vi.mock('./PrintPreviewDialog', () => ({
  PrintPreviewDialog: (props: PrintPreviewDialogProps) => {
    previews.push(props);
    return <button type="button" onClick={props.onClose}>chiudi anteprima</button>;
  },
}));
// A writer that fails for one language, to see that nothing at all is written then.
vi.mock('./plainText', () => ({
  exportText: (project: Project) => {
    if (project.meta.docLang === 'de') throw new Error('disco pieno');
    return `testo ${project.meta.docLang} ${project.meta.title}`;
  },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
function open(secondary: string[] = [], patch: Partial<Project> = {}) {
  const project = { ...createProject({ title: 'La città', languages: { primary: 'it', secondary } }), ...patch };
  useAppStore.getState().load(project, null);
  useAppStore.getState().openDialog('export');
  act(() => root.render(<ExportDialog />));
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
const card = (title: string) => [...container.querySelectorAll<HTMLButtonElement>('.export-card')].find((b) => b.querySelector('strong')?.textContent === title);
const cardTitles = () => [...container.querySelectorAll('.export-card strong')].map((s) => s.textContent);
const toast = () => useAppStore.getState().toast;

function chooseLanguage(value: string) {
  const select = container.querySelector<HTMLSelectElement>('select[aria-label="Lingua"]')!;
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

beforeEach(() => {
  reset();
  previews.length = 0;
  useAppStore.setState({ toast: null });
});
afterEach(() => act(() => root.render(null)));

describe('export dialog', () => {
  it('offers only formats whose writer is in the build', () => {
    open();
    expect(cardTitles()).toEqual([
      'Tipografia (versione definitiva)', 'PDF e stampa', 'PDF/A (archiviazione)', 'Word (.docx)', 'LibreOffice (.odt)', 'eBook (.epub)', 'Sito web (.html)', 'Markdown (.md)', 'Solo testo (.txt)', 'In arrivo',
    ]);
    expect(container.querySelector('select[aria-label="Lingua"]')).toBeNull();
  });

  it('saves one language under its export name and says so', async () => {
    dialogAnswers.push('/tesi/La città.txt');
    open();
    act(() => card('Solo testo (.txt)')!.click());
    await settle();
    expect(writes).toEqual([{ path: '/tesi/La città.txt', contents: 'testo it La città' }]);
    expect(toast()).toMatchObject({ text: 'Esportazione di prova completata', kind: 'ok' });
  });

  it('writes every language into the chosen folder, and nothing when the choice is cancelled', async () => {
    open(['en', 'fr']);
    chooseLanguage('all');
    dialogAnswers.push(null);
    act(() => card('Solo testo (.txt)')!.click());
    await settle();
    expect([writes, toast()]).toEqual([[], null]);

    dialogAnswers.push('/uscita');
    act(() => card('Solo testo (.txt)')!.click());
    await settle();
    expect(writes.map((w) => w.path)).toEqual(['/uscita/La città - Italiano.txt', '/uscita/La città - English.txt', '/uscita/La città - Français.txt']);
    expect(writes[1].contents).toBe('testo en La città');
  });

  it('writes nothing at all when the writer fails for one language, and tells why', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    open(['en', 'de']);
    chooseLanguage('all');
    dialogAnswers.push('/uscita');
    act(() => card('Solo testo (.txt)')!.click());
    await settle();
    expect(writes).toEqual([]);
    expect(dialogAnswers).toEqual(['/uscita']);
    expect(toast()).toMatchObject({ text: 'Esportazione non riuscita: disco pieno', kind: 'error' });
    expect(logged).toHaveBeenCalled();
    expect(card('Solo testo (.txt)')!.disabled).toBe(false);
    logged.mockRestore();
  });

  it('opens the preview for PDF and PDF/A in the chosen languages and comes back when it closes', async () => {
    open(['en']);
    expect(cardTitles().slice(1, 3)).toEqual(['PDF e stampa', 'PDF/A (archiviazione)']);
    chooseLanguage('en');
    act(() => card('PDF e stampa')!.click());
    await settle();
    expect(previews.at(-1)).toMatchObject({ lang: 'en', languages: undefined, pdfaFirst: false, title: 'Esporta (prova) — anteprima' });
    act(() => container.querySelector('button')!.click());
    chooseLanguage('all');
    act(() => card('PDF/A (archiviazione)')!.click());
    await settle();
    expect(previews.at(-1)).toMatchObject({ lang: undefined, languages: ['it', 'en'], pdfaFirst: true });
  });

  it('counts the figures whose licence is still to check', () => {
    const figure = (id: string, imageId: string) => ({ type: 'figure', attrs: { id, imageId } });
    const image = (id: string, license: string) => ({ id, license }) as Project['images'][number];
    const project = {
      ...createProject(),
      images: [image('ok', 'by'), image('bad', 'unknown')],
      chapters: [{ id: 'c', title: 'C', numbered: true, content: { type: 'doc', content: [figure('f1', 'ok'), figure('f2', 'bad'), figure('f3', 'gone'), figure('f3', 'gone')] } }],
    };
    expect(figuresToCheck(project)).toBe(2);
    open([], { images: project.images, chapters: project.chapters });
    expect(container.querySelector('.notice.warn')!.textContent).toBe('2 figure hanno la licenza ancora da verificare. Controlla nel gestore immagini prima della consegna.');
  });
});

// @vitest-environment jsdom
// What the print dialog hands to the preview: the whole thesis, the open chapter or chosen
// chapters, with or without the front and back matter; nothing when no chapter is chosen.
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../document/newProject';
import { useAppStore } from '../document/store';
import { PrintDialog } from './PrintDialog';
import type { PrintPreviewDialogProps } from './PrintPreviewDialog';

// The paginated preview has tests of its own; here it only shows what it was asked to print.
const { previews } = vi.hoisted(() => ({ previews: [] as PrintPreviewDialogProps[] }));
vi.mock('./PrintPreviewDialog', () => ({
  PrintPreviewDialog: (props: PrintPreviewDialogProps) => {
    previews.push(props);
    return null;
  },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);

const CHAPTERS = ['Introduzione', 'Metodo', 'Risultati'];

function open() {
  const project = { ...createProject({ title: 'La città' }), chapters: CHAPTERS.map((title) => newChapter(title)) };
  useAppStore.getState().load(project, null);
  useAppStore.getState().selectChapter(project.chapters[1].id);
  useAppStore.getState().openDialog('print');
  act(() => root.render(<PrintDialog />));
}

const labelled = (text: string) =>
  [...container.querySelectorAll('label')].find((label) => label.textContent?.trim().endsWith(text))!.querySelector('input')!;
const click = (element: HTMLElement) => act(() => element.click());
const printButton = () => [...container.querySelectorAll('button')].find((b) => b.textContent === 'Anteprima e stampa')!;

/** The chapters, front and back matter of the preview opened, by chapter title. */
function printed() {
  const [preview] = previews;
  const selection = preview.selection;
  if (!selection) return 'all';
  const titles = preview.project.chapters.filter((chapter) => selection.chapters.has(chapter.id)).map((chapter) => chapter.title);
  return { chapters: titles, front: selection.front, back: selection.back };
}

beforeEach(() => {
  previews.length = 0;
});
afterEach(() => act(() => root.render(null)));

describe('print dialog', () => {
  it.each([
    { scope: 'the whole thesis', choose: () => {}, expected: 'all' as const },
    {
      scope: 'the open chapter',
      choose: () => click(labelled('Solo il capitolo aperto')),
      expected: { chapters: ['Metodo'], front: true, back: true },
    },
    {
      scope: 'chosen chapters without the front matter',
      choose: () => {
        click(labelled('Capitoli a scelta'));
        click(labelled('Introduzione'));
        click(labelled('Metodo'));
        click(labelled('Risultati'));
        click(labelled('Includi frontespizio, dedica e indice'));
      },
      expected: { chapters: ['Introduzione', 'Risultati'], front: false, back: true },
    },
    {
      scope: 'the open chapter without the back matter',
      choose: () => {
        click(labelled('Solo il capitolo aperto'));
        click(labelled('Includi bibliografia, collegamenti e ringraziamenti finali'));
      },
      expected: { chapters: ['Metodo'], front: true, back: false },
    },
  ])('previews $scope', ({ choose, expected }) => {
    open();
    choose();
    click(printButton());
    expect(printed()).toEqual(expected);
  });

  it('keeps "Anteprima e stampa" disabled while no chapter is chosen', () => {
    open();
    click(labelled('Capitoli a scelta'));
    // The open chapter starts chosen.
    click(labelled('Metodo'));
    expect(printButton().disabled).toBe(true);
    click(printButton());
    expect(previews).toEqual([]);
    click(labelled('Risultati'));
    expect(printButton().disabled).toBe(false);
  });
});

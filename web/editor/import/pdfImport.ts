// Putting (part of) a PDF into the open thesis: as locked page images of the original, or as
// editable text rebuilt from its text layer; at the cursor or in a new chapter.
import { bytesToBase64 } from '../../document/base64';
import type { DocNode } from '../../document/project';
import { newChapter } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { i18nMark, translate } from '../../i18n';
import { commitEditor, getActiveEditor } from '../activeEditor';
import { renderPage, type PdfDocument } from './pdf';
import { sha256 } from '../../document/digest';
import { pdfToContent } from './pdfContent';
import { FROZEN_MESSAGE } from './importAction';
import type { PdfImportFile } from './pdfImportRequest';

export type PdfImportMode = 'locked' | 'text';
export type PdfPlacement = 'cursor' | 'chapter';

export interface PdfImportChoice {
  mode: PdfImportMode;
  first: number;
  last: number;
  placement: PdfPlacement;
}

export const NO_TEXT_IN_RANGE = i18nMark(
  'In queste pagine non c’è testo da integrare (forse è una scansione): allegale come pagine bloccate.',
);

/** The chosen pages: all of them, or a range kept inside the document and in order. */
export function pageRange(pages: number, all: boolean, from: number, to: number): { first: number; last: number } {
  if (all) return { first: 1, last: pages };
  const clamp = (value: number, low: number) => Math.min(pages, Math.max(low, Math.round(value) || low));
  const first = clamp(from, 1);
  return { first, last: clamp(to, first) };
}

export const pdfTitle = (fileName: string) => fileName.replace(/\.pdf$/i, '');

type Progress = (text: string) => void;

async function textNodes(pdf: PdfDocument, first: number, last: number, progress: Progress): Promise<DocNode[]> {
  const n = last - first + 1;
  progress(translate('Leggo il testo…'));
  const { content } = await pdfToContent(pdf, first, last, (i) => progress(translate('Leggo il testo: pagina {i} di {n}', { i, n })));
  if (content.length === 0) throw new Error(NO_TEXT_IN_RANGE);
  return content;
}

/** Renders only the chosen pages; the attachment keeps the whole PDF and one slot per page. */
async function lockedNodes(pdf: PdfDocument, file: PdfImportFile, first: number, last: number, progress: Progress): Promise<DocNode[]> {
  const n = last - first + 1;
  const pageImages = new Array(pdf.numPages).fill(null);
  for (let page = first; page <= last; page++) {
    progress(translate('Preparo le pagine: {i} di {n}', { i: page - first + 1, n }));
    pageImages[page - 1] = await renderPage(pdf, page);
  }
  progress(translate('Allego il documento originale…'));
  const attachment = useAppStore.getState().addAttachment({
    name: file.name,
    pages: pdf.numPages,
    sha256: await sha256(file.bytes),
    pageImages,
    pdf: bytesToBase64(file.bytes),
  });
  if (!attachment) throw new Error(FROZEN_MESSAGE);
  return Array.from({ length: n }, (_, i) => ({ type: 'pdfPage', attrs: { attachmentId: attachment.id, page: first + i } }));
}

function place(nodes: DocNode[], file: PdfImportFile, choice: PdfImportChoice): void {
  const editor = choice.placement === 'cursor' ? getActiveEditor() : null;
  // A read-only chapter (approved, or one that could not be shown) takes nothing: a new chapter does.
  if (editor?.isEditable) {
    editor.chain().focus().insertContent(nodes).run();
    return;
  }
  const { addChapter, currentChapterId } = useAppStore.getState();
  const chapter = newChapter(pdfTitle(file.name), choice.mode === 'text', { type: 'doc', content: nodes });
  addChapter(currentChapterId ?? undefined, chapter);
}

function doneMessage(file: PdfImportFile, choice: PdfImportChoice): string {
  if (choice.mode === 'text') {
    return translate('Testo di «{file}» integrato nella tesi: ora puoi modificarlo', { file: file.name });
  }
  const n = choice.last - choice.first + 1;
  return n === 1
    ? translate('1 pagina di «{file}» allegata, non modificabile', { file: file.name })
    : translate('{n} pagine di «{file}» allegate, non modificabili', { n, file: file.name });
}

export async function importPdfIntoThesis(
  pdf: PdfDocument,
  file: PdfImportFile,
  choice: PdfImportChoice,
  progress: Progress,
): Promise<void> {
  commitEditor();
  const nodes =
    choice.mode === 'text'
      ? await textNodes(pdf, choice.first, choice.last, progress)
      : await lockedNodes(pdf, file, choice.first, choice.last, progress);
  place(nodes, file, choice);
  useAppStore.getState().notify(doneMessage(file, choice));
}

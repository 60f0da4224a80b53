// One imported file (Word, PDF, Markdown, HTML or text) turned into a title and chapters.
import { marked } from 'marked';
import { newChapter } from '../../document/newProject';
import { i18nMark } from '../../i18n';
import { documentToChapters, htmlToChapters, type ImportResult } from './chapters';
import { docxToDocument } from './docx';
import { plainTextParagraphsHtml } from '../../document/html';
import { fileExtension } from './importFormats';
import { giveOwnBlockIds } from './ownBlockIds';
import { openPdf } from './pdf';
import { pdfToContent } from './pdfContent';

export const PDF_WITHOUT_TEXT_MESSAGE = i18nMark(
  'Il PDF non contiene testo (è una scansione): crea la tesi e allegalo come pagine bloccate',
);

function baseName(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot <= 0 ? fileName : fileName.slice(0, dot);
}


async function pdfDocument(bytes: Uint8Array, base: string): Promise<ImportResult> {
  const pdf = await openPdf(bytes);
  try {
    const { content } = await pdfToContent(pdf, 1, pdf.numPages);
    if (content.length === 0) throw new Error(PDF_WITHOUT_TEXT_MESSAGE);
    return { title: base, chapters: [newChapter(base, true, { type: 'doc', content })] };
  } finally {
    await pdf.destroy();
  }
}

export async function importDocument(fileName: string, bytes: Uint8Array): Promise<ImportResult> {
  const result = await convertDocument(fileName, bytes);
  giveOwnBlockIds(result.chapters);
  return result;
}

async function convertDocument(fileName: string, bytes: Uint8Array): Promise<ImportResult> {
  const base = baseName(fileName);
  const text = () => new TextDecoder('utf-8').decode(bytes);
  switch (fileExtension(fileName)) {
    case 'docx': {
      const { doc, coreTitle } = await docxToDocument(bytes);
      return documentToChapters(doc, base, coreTitle);
    }
    case 'md':
    case 'markdown':
      return htmlToChapters(await marked.parse(text()), base);
    case 'html':
    case 'htm':
      return htmlToChapters(text(), base);
    case 'pdf':
      return pdfDocument(bytes, base);
    default:
      return htmlToChapters(plainTextParagraphsHtml(text()), base);
  }
}

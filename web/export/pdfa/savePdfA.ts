// The roads to a PDF/A copy of the thesis: straight from the preview when the shell can print
// it into a PDF, else from a PDF the user saved through the print dialog. pdf-lib is loaded
// only when a conversion runs.
import { base64ToBytes } from '../../document/base64';
import { openBinaryFile, saveFile } from '../../document/fileAccess';
import type { Project } from '../../document/project';
import { i18nMark } from '../../i18n';
import { invoke } from '../../shell/bridge';
import { isDesktopApp } from '../../shell/platform';
import { paperPoints, pdfaFileName, pdfaInfo } from './pdfaInfo';

export const NOT_A_PDF = i18nMark('Il file non è un PDF leggibile');

/** True when the user saved the file. */
export async function savePdfA(project: Project, lang: string, pdfBytes: Uint8Array): Promise<boolean> {
  const { toPdfA } = await import('./toPdfA');
  const data = await toPdfA(pdfBytes, pdfaInfo(project, lang));
  const saved = await saveFile({
    defaultName: pdfaFileName(project, lang),
    filters: [{ name: i18nMark('PDF/A'), extensions: ['pdf'] }],
    data,
    mime: 'application/pdf',
  });
  return saved !== null;
}

/** "fallback" sends the user to the two-step road (print to PDF, then pick that file). */
export async function printPdfA(project: Project, lang: string): Promise<'saved' | 'cancelled' | 'fallback'> {
  if (!isDesktopApp()) return 'fallback';
  const { width, height } = paperPoints(project.layout.paper);
  let base64: string;
  try {
    base64 = await invoke<string>('print_to_pdf', { widthPt: width, heightPt: height });
  } catch (e) {
    const message = e instanceof Error ? e.message : String(e);
    if (message.includes('unsupported') || message.includes('timeout')) return 'fallback';
    throw new Error(message);
  }
  return (await savePdfA(project, lang, base64ToBytes(base64))) ? 'saved' : 'cancelled';
}

export async function convertSavedPdfToPdfA(project: Project, lang: string): Promise<'saved' | 'cancelled'> {
  const file = await openBinaryFile([{ name: i18nMark('PDF'), extensions: ['pdf'] }]);
  if (!file) return 'cancelled';
  if (!new TextDecoder().decode(file.bytes.subarray(0, 8)).startsWith('%PDF-')) throw new Error(NOT_A_PDF);
  return (await savePdfA(project, lang, file.bytes)) ? 'saved' : 'cancelled';
}
